#!/usr/bin/env bash
# Measures how fast artist keys are made and compared with folder names: an optimised native build
# without sanitizers in build/bench, then Google Benchmark's figures and one line per routine, each
# next to its budget where it has one.
set -eo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/bench

cmake -S . -B "$build" -G Ninja -DKADRELLE_NATIVE=ON -DKADRELLE_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 8 --target artist_bench

"$build/sorter/artist_bench" --benchmark_out="$build/artist_bench.json" --benchmark_out_format=json "$@"

python3 - "$build/artist_bench.json" <<'PY'
import json, sys
budget = 50e6  # comparisons per second, as the sort makes them
lines = {
    "BM_ComparePreparedTexts": ("ComparePercentage, prepared texts (as the sort)", "comparisons", budget),
    "BM_ComparePercentage": ("ComparePercentage, plain wide strings", "comparisons", None),
    "BM_NormalizeArtist": ("NormalizeArtist", "keys", None),
}
# With repetitions, the median of each; otherwise its one run.
chosen = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    name = run.get("run_name", run["name"]).split("/")[0]
    if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
        continue
    if name not in chosen or run.get("aggregate_name") == "median":
        chosen[name] = run
for name, run in chosen.items():
    if name not in lines:
        continue
    label, counter, floor = lines[name]
    rate = run[counter]
    verdict = ""
    if floor:
        verdict = f"   budget >= {floor:,.0f}: {'held' if rate >= floor else 'NOT held'}"
    print(f"{label:50} {rate:>14,.0f} {counter} per second{verdict}")
PY
