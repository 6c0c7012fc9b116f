#!/usr/bin/env bash
# Measures how fast artist keys are made and compared with folder names: an optimised native build
# without sanitizers in build/bench, then Google Benchmark's figures and one line per routine.
set -eo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/bench

cmake -S . -B "$build" -G Ninja -DKADRELLE_NATIVE=ON -DKADRELLE_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 8 --target artist_bench

"$build/sorter/artist_bench" --benchmark_out="$build/artist_bench.json" --benchmark_out_format=json "$@"

python3 - "$build/artist_bench.json" <<'PY'
import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if "comparisons" in run:
        print(f"ComparePercentage: {run['comparisons']:,.0f} comparisons per second")
    if "keys" in run:
        print(f"NormalizeArtist: {run['keys']:,.0f} keys per second")
PY
