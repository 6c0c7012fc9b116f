#!/usr/bin/env bash
# Times the main road on a large collection under Wine: the list refresh, the sort and the move of
# 10,000 small tagged MP3 files against 1,000 artist folders, next to a plain pass that opens every
# source file and reads its first 4 KB, and the move's throughput next to CopyFileA of the same
# files; then the tag engine's writing on a 10 MB file (in place, growing, removal) next to a plain
# copy of it. Arguments (optional): the number of files and of artist folders. Every Wine program of a
# prefix shares one wineserver, so tests running meanwhile slow the figures; KADRELLE_WINEPREFIX
# names a prefix of the bench's own (made on first use).
set -eo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/win

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$build" -j 8 --target sort_bench tag_write_bench

# The main window needs a display; the figures come from the bench itself.
xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/wine-run.sh "$build/bin/sort_bench.exe" "$@"

# Writing and removing a tag on a 10 MB file, each next to a plain copy of the file.
bash scripts/wine-run.sh "$build/bin/tag_write_bench.exe"
