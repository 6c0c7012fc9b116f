#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kadrelle under Wine, in a Wine prefix of its own
# (.deps/wineprefix-run, made on first use however long that takes). While no folders are set in
# it, a small demo collection is made under build/demo and the settings point at it.
# With a desktop ($DISPLAY set) the window opens there, its windows managed by the desktop's window
# manager, and the command ends with the program.
# Without one the program runs in a virtual display until its window stands still with its lists
# filled; then build/kadrelle-screenshot.png is written and the program is ended.
set -eo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export ROOT="$root"
export EXE="$root/build/win/bin/Kadrelle.exe"
export SHOT="$root/build/kadrelle-screenshot.png"
export KADRELLE_WINEPREFIX="${KADRELLE_RUN_WINEPREFIX:-$root/.deps/wineprefix-run}"
export WINEPREFIX="$KADRELLE_WINEPREFIX"

# Makes the prefix when it is missing, and the demo collection when no folders are set (or they
# are the demo's and it is gone). The prefix's first use runs inside the display the program will
# use: Wine's desktop process takes the display of the wineserver's first program.
prepare() {
  local key='HKCU\Software\Kadrelle' demo="$ROOT/build/demo" source
  bash "$ROOT/scripts/wine-run.sh" cmd /c exit 0
  source=$({ wine reg query "$key" /v Source 2>/dev/null || true; } | tr -d '\r' |
    sed -n 's/^ *Source *REG_SZ *//p')
  local demoSource
  demoSource=$(winepath -w "$demo/Incoming" 2>/dev/null)
  if [ -n "$source" ] && { [ "$source" != "$demoSource" ] || [ -d "$demo/Incoming" ]; }; then
    return 0
  fi
  bash "$ROOT/scripts/demo-collection.sh" "$demo"
  wine reg add "$key" /v Source /t REG_SZ /d "$demoSource" /f >/dev/null 2>&1
  wine reg add "$key" /v Destination /t REG_SZ /d "$(winepath -w "$demo/Music")" /f >/dev/null 2>&1
  wine reg add "$key" /v DoubleDir /t REG_SZ /d "$(winepath -w "$demo/Doubles")" /f >/dev/null 2>&1
  echo "demo collection in $demo"
}

# Starts the program, waits for its window and for the screen to stand still, writes the
# screenshot and ends every process of the prefix, also when something fails on the way.
screenshot() {
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  prepare
  bash "$ROOT/scripts/wine-run.sh" "$EXE" &
  local waited=0
  until xdotool search --onlyvisible --name '^Kadrelle$' >/dev/null 2>&1; do
    if [ $waited -ge 180 ] || ! kill -0 $! 2>/dev/null; then
      echo "run.sh: the Kadrelle window did not appear" >&2
      import -window root "$SHOT" || true
      return 1
    fi
    sleep 1
    waited=$((waited + 1))
  done
  # The start-up timer fills the lists 1.5 s after the window is made; the screen then stops
  # changing. Two shots a second apart that differ in no more than a blinking caret count as still.
  local previous="$SHOT.previous.png" current="$SHOT.current.png" still=0 tries=0
  sleep 2
  import -window root "$previous"
  while [ $still -eq 0 ] && [ $tries -lt 60 ]; do
    sleep 1
    import -window root "$current"
    local changed
    changed=$({ compare -metric AE "$previous" "$current" null: 2>&1 || true; } | awk '{ print int($1) }')
    if [ "${changed:-999999}" -le 40 ]; then
      still=1
    fi
    mv "$current" "$previous"
    tries=$((tries + 1))
  done
  mv "$previous" "$SHOT"
}
# The part that runs inside the virtual display (xvfb-run starts this script again for it).
if [ "${KADRELLE_RUN_STAGE:-}" = display ]; then
  screenshot
  exit
fi

bash scripts/install-deps.sh >/dev/null
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/win -j "$(nproc)"

if [ -n "${DISPLAY:-}" ]; then
  # The desktop's window manager keeps the windows (the options window above the main window).
  export KADRELLE_WINE_MANAGED=1
  prepare
  exec bash scripts/wine-run.sh "$EXE"
fi
rm -f "$SHOT"
# The virtual display has no window manager: the windows stay unmanaged there.
KADRELLE_RUN_STAGE=display KADRELLE_WINE_MANAGED=0 \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/run.sh"
echo "screenshot: $SHOT"
