#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kadrelle under Wine. With a desktop ($DISPLAY set)
# the window opens there; without one it runs in a virtual display, and a screenshot is written
# to build/kadrelle-screenshot.png after a few seconds.
set -eo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh >/dev/null
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/win -j "$(nproc)"
exe="$root/build/win/bin/Kadrelle.exe"
if [ -n "${DISPLAY:-}" ]; then
  exec bash scripts/wine-run.sh "$exe"
fi
shot="$root/build/kadrelle-screenshot.png"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  bash "$1" "$2" &
  sleep "${KADRELLE_SHOT_DELAY:-8}"
  import -window root "$3"
  WINEPREFIX="${KADRELLE_WINEPREFIX:-$4/.deps/wineprefix}" wineserver -k >/dev/null 2>&1 || true
  wait
' _ "$root/scripts/wine-run.sh" "$exe" "$shot" "$root" || true
echo "screenshot: $shot"
