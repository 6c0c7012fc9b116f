#!/usr/bin/env bash
# Runs a Windows test program with folders that each hold two files whose names differ in case
# alone, "Song.mp3" and "song.mp3". A program under Wine cannot make such a pair itself: Wine finds
# a name case-blind, so creating the second opens the first. They are made here, on the Linux side,
# and the program finds the folders "pair1" to "pair12" in KADRELLE_CASE_PAIRS (a Windows path).
# Usage: run-with-case-pairs.sh program.exe [arguments...]
set -eo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kadrelle-case-pairs.XXXXXX")
trap 'rm -rf "$work"' EXIT
for pair in $(seq 1 12); do
  mkdir "$work/pair$pair"
  : >"$work/pair$pair/Song.mp3"
  : >"$work/pair$pair/song.mp3"
done
# Wine's drive Z: is the Linux root.
KADRELLE_CASE_PAIRS="Z:$(printf '%s' "$work" | tr / '\\')" bash "$root/scripts/wine-run.sh" "$@"
