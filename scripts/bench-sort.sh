#!/usr/bin/env bash
# Times the main road on a large collection under Wine: the list refresh, the sort and the move of
# 10,000 small tagged MP3 files against 1,000 artist folders, next to a plain pass that opens every
# source file and reads its first 4 KB, and the move's throughput next to CopyFileA of the same
# files, and the sort of 3,000 files whose artists have no folder with the new-folder panel shown
# next to the same sort with it closed; then the tag engine's writing on a 10 MB file (in place,
# growing, removal) next to a plain copy of it, and the reading of a 1 MB tag of tiny compressed
# frames next to the same tag with plain frames; then, natively, the tag engine's reading next to
# the plain pass (time and calls per file), the same compressed tag, and the similarity comparisons
# per second. Each figure that has a budget is printed next to it, and the budget lines are
# repeated at the end. Arguments (optional): the number of files and of artist folders. Every Wine
# program of a prefix shares one wineserver, so tests running meanwhile slow the figures;
# KADRELLE_WINEPREFIX names a prefix of the bench's own (made on first use).
set -eo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/win
native=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$build" -j 8 --target sort_bench tag_write_bench tag_read_bench
cmake -S . -B "$native" -G Ninja -DKADRELLE_NATIVE=ON -DKADRELLE_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j 8 --target tag_read_bench

# The main window needs a display; the figures come from the bench itself.
xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/wine-run.sh "$build/bin/sort_bench.exe" "$@" |
  tee "$work/figures.txt"

# Writing and removing a tag on a 10 MB file, each next to a plain copy of the file.
bash scripts/wine-run.sh "$build/bin/tag_write_bench.exe"

# Reading a 1 MB tag of tiny compressed frames next to the same tag with plain frames (natively it
# comes with the reading figures below).
bash scripts/wine-run.sh "$build/id3/tag_read_bench.exe" --compressed | tee -a "$work/figures.txt"

# Reading artist and title natively, next to the plain pass.
"$native/id3/tag_read_bench" | tee -a "$work/figures.txt"

# The calls each pass makes per file: the system calls natively (strace), and the Win32 file calls
# under Wine (its relay trace). The bench marks where each pass begins and ends.
strace -f -qq -s 200 -o "$work/native.trace" "$native/id3/tag_read_bench" --calls 200
KADRELLE_WINEDEBUG=+relay,+debugstr bash scripts/wine-run.sh "$build/id3/tag_read_bench.exe" --calls 20 \
  2>"$work/wine.trace" >/dev/null
python3 - "$work/native.trace" 200 "$work/wine.trace" 20 <<'PY' | tee -a "$work/figures.txt"
import collections, re, sys

budget = 3  # calls beyond the plain pass
win32 = {"CreateFileA", "ReadFile", "SetFilePointer", "SetFilePointerEx", "GetFileSize", "GetFileSizeEx",
         "CloseHandle", "FindFirstFileA", "FindNextFileA", "FindClose", "GetFileAttributesA",
         "GetFileAttributesExA"}

def count(path, files, mark, call):
    passes, current = collections.OrderedDict(), None
    for line in open(path, errors="replace"):
        m = mark.search(line)
        if m:
            current = None if m.group(1) == "end" else m.group(1)
            if current:
                passes[current] = collections.Counter()
            continue
        m = call.match(line) if current else None
        if m:
            passes[current][m.group(1)] += 1
    return {name: (sum(c.values()) / files, c) for name, c in passes.items()}

def report(title, results, files):
    print(title)
    for name, (total, calls) in results.items():
        if not name.startswith("engine "):
            continue
        kind = name[len("engine "):]
        plain = results["plain " + kind][0]
        beyond = total - plain
        detail = ", ".join(f"{call} {n / files:g}" for call, n in calls.most_common())
        # A call that only some files make (the heap growing now and then) counts by its share.
        verdict = "held" if round(beyond, 1) <= budget else "NOT held"
        print(f"  {kind:36} {total:4.1f} calls a file, {beyond:+.1f} beyond the plain pass "
              f"(budget {budget}: {verdict}): {detail}")

native = count(sys.argv[1], int(sys.argv[2]), re.compile(r'write\(-1, "([^"]*)"'),
               re.compile(r"(?:\d+ +)?(\w+)\("))
report("tag engine reading, system calls natively (strace):", native, int(sys.argv[2]))
wine = count(sys.argv[3], int(sys.argv[4]), re.compile(r'warn:debugstr:OutputDebugStringA "([^"]*)"'),
             re.compile(r"[0-9a-f]+:Call KERNEL32\.(" + "|".join(sorted(win32)) + r")\("))
report("tag engine reading, Win32 file calls under Wine (relay trace):", wine, int(sys.argv[4]))
PY

# Similarity comparisons per second, natively.
bash scripts/bench-artist.sh --benchmark_repetitions=5 --benchmark_report_aggregates_only=true |
  tee -a "$work/figures.txt"

echo
echo "== budgets"
grep -E "budget" "$work/figures.txt" || true
