#!/usr/bin/env bash
# Runs a Windows test program in a Wine prefix made for this run and removed afterwards, so what it
# installs (files, shortcuts on the desktop and in the start menu, registry values) meets nothing
# of other tests and stays nowhere. Usage: run-in-fresh-prefix.sh program.exe [arguments...]
set -eo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kadrelle-fresh-prefix.XXXXXX")
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# A new prefix links its Desktop and Documents folders to the home folder: give it one of its own.
mkdir -p "$work/home"
HOME="$work/home" KADRELLE_WINEPREFIX="$work/prefix" bash "$root/scripts/wine-run.sh" "$@"
