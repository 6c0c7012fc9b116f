#!/usr/bin/env bash
# Builds the tag reader's libFuzzer target with clang (AddressSanitizer and UBSan) in build/fuzz
# and runs it for a bounded time (KADRELLE_FUZZ_SECONDS, default 60) from a seed corpus of the
# tag fixtures and of tags made to cost memory or time. Exits non-zero when the fuzzer finds a
# crash, a leak, a hang, an input slower than its time limit or an allocation beyond its malloc
# limit.
set -eo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${KADRELLE_FUZZ_SECONDS:-60}
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi

CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DKADRELLE_NATIVE=ON -DKADRELLE_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target id3_fuzz

# The fuzzer adds what it finds to its first corpus folder: work on a copy of the fixtures.
corpus=build/fuzz/id3-corpus
artifacts=build/fuzz/id3-artifacts
mkdir -p "$corpus" "$artifacts"
cp tests/id3/fixtures/*.mp3 "$corpus"/
python3 tests/id3/make_fuzz_seeds.py "$corpus"

# The fuzzer's own files stay in the build tree, not in the shared temporary folder.
export TMPDIR="$root/build/fuzz/tmp"
mkdir -p "$TMPDIR"
# Inputs up to a tag of 1 MB and a little audio after it; an input that takes more than a few
# seconds is a finding (the slowest 1 MB tags known, about 100,000 compressed frames, take some 2 s
# in this build).
ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
  build/fuzz/tests/id3_fuzz -max_total_time="$seconds" -max_len=$((1024 * 1024 + 64 * 1024)) -timeout=5 \
  -rss_limit_mb=2048 -malloc_limit_mb=256 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus"
