#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's private 32-bit prefix, creating the prefix
# on first use. Used as ctest's emulator and by the scripts.
set -o pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${KADRELLE_WINEPREFIX:-$root/.deps/wineprefix}"
export WINEARCH=win32
# KADRELLE_WINEDEBUG turns on a trace of Wine's own (the benchmarks count calls with it).
export WINEDEBUG="${KADRELLE_WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/.kadrelle-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.kadrelle-ready" ]; then
      wineboot -i >/dev/null 2>&1
      # A crashing program must exit with an error, not wait for a person at a crash dialog.
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.kadrelle-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# Window management. In a virtual display (the tests, the benchmarks, run.sh's screenshot) there is
# no window manager, and Wine, handing its windows to one, would wait two seconds for it each time
# a window is hidden or destroyed: there the windows stay unmanaged. On a desktop the window manager
# gets them: unmanaged there, a click on the main window raised it over the options window, whose
# stay-on-top style Wine passes on only to a window manager. Whether one runs is asked of the
# display (an EWMH manager announces itself on the root window); KADRELLE_WINE_MANAGED=1 or 0
# decides instead. The setting belongs to the prefix: it is switched either way, once per change.
managed=${KADRELLE_WINE_MANAGED:-}
if [ -z "$managed" ]; then
  managed=0
  if [ -n "${DISPLAY:-}" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    managed=1
  fi
fi
if [ "$managed" = 1 ]; then mode=managed value=Y; else mode=unmanaged value=N; fi
if [ ! -f "$WINEPREFIX/.kadrelle-$mode" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.kadrelle-$mode" ]; then
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$value" /f >/dev/null 2>&1
      rm -f "$WINEPREFIX/.kadrelle-managed" "$WINEPREFIX/.kadrelle-unmanaged"
      touch "$WINEPREFIX/.kadrelle-$mode"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Wine's helper processes inherit stderr and would keep a pipe to ctest open: go through a file.
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
wine "$@" 2>"$errfile"
rc=$?
cat "$errfile" >&2
exit $rc
