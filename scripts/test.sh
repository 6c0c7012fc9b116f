#!/usr/bin/env bash
# Installs what is missing, builds both builds and runs every test: the Windows build's tests
# under Wine (inside a virtual X display), the native build's under the sanitizers, and the fuzz
# target for a bounded time.
set -eo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/install-deps.sh

cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/win -j "$jobs"

cmake -S . -B build/native -G Ninja -DKADRELLE_NATIVE=ON >/dev/null
cmake --build build/native -j "$jobs"

status=0
echo "== native tests (AddressSanitizer, UBSan)"
# The memory stream reports growth that cannot be had; let the allocator say so instead of aborting.
(cd build/native && ASAN_OPTIONS=allocator_may_return_null=1 ctest --output-on-failure -j "$jobs") 2>&1 |
  tee build/native-tests.log || status=1

echo "== Windows tests (Wine, Xvfb)"
# One virtual display and one wineserver for the whole run; both are gone when it ends.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -o pipefail
  export WINEPREFIX="${KADRELLE_WINEPREFIX:-'"$root"'/.deps/wineprefix}"
  bash '"$root"'/scripts/wine-run.sh cmd /c exit 0 || true
  WINEPREFIX="$WINEPREFIX" wineserver -p 60 >/dev/null 2>&1 || true
  cd '"$root"'/build/win && ctest --output-on-failure -j '"$jobs"' 2>&1 | tee '"$root"'/build/win-tests.log
  rc=$?
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  exit $rc
' || status=1

if [ -f scripts/fuzz.sh ]; then
  echo "== fuzzing the tag reader (bounded time)"
  bash scripts/fuzz.sh || status=1
fi

# One closing line for both test runs (the fuzz run's statistics come after ctest's own summaries).
passed=0
failed=0
for log in build/native-tests.log build/win-tests.log; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    status=1
    continue
  fi
  total=$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')
  bad=$(echo "$line" | sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/')
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "ctest: $passed passed, $failed failed"
exit $status
