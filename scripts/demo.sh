#!/usr/bin/env bash
# The main job end to end: makes an animated sample movie with our own SWF
# writer, packs it with glintrex-pack, installs the saver under Wine on a
# private display, plays it full screen, saves screenshots to out/demo/ and
# ends it with a mouse move.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export E2E_BIN=$root/build/win64/bin
native=$root/build/native/bin
out=$root/out/demo
source "$root/tests/e2e/lib.sh"
mkdir -p "$out"
e2e_start

"$native/e2e_movies" demo "$E2E_DIR/night.swf"
"$native/glintrex-pack" build --movie "$E2E_DIR/night.swf" --out "$E2E_DIR/pkg" --name "Night Sky" \
  --programs "$E2E_BIN" --banner-text "Press F12 to visit the Night Sky page" \
  --banner-color 20,30,80 --banner-text-color 255,220,120 --background movie --hide-cursor yes \
  --scale show-all --quality 3 --f12-address "http://example.com/night-sky"
cp "$E2E_DIR/pkg/Night Sky.scr" "$WINEPREFIX/drive_c/windows/Night Sky.scr"
e2e_install_package "$E2E_DIR/pkg" NightSky "Night Sky.ini"
glintrex_check=$("$native/glintrex-pack" check "$E2E_DIR/pkg" 2>&1) || true
echo "$glintrex_check" >"$out/package-check.txt"

xdotool mousemove 300 300
e2e_spawn 'C:\windows\Night Sky.scr' /s
saver=$E2E_PID
e2e_wait_for 30 e2e_has_window TfrmFullScreen || { echo "the saver did not start"; exit 1; }
sleep 2
e2e_screenshot "$out/fullscreen-1.png"
sleep 1.5
e2e_screenshot "$out/fullscreen-2.png"
# The first move only records the position; the next one ends the saver.
xdotool mousemove 310 310
sleep 0.5
xdotool mousemove 400 400
e2e_wait_for 10 e2e_no_window TfrmFullScreen || { echo "the saver did not end"; kill $saver; }
wait $saver 2>/dev/null || true
e2e_screenshot "$out/after.png"
echo "demo: screenshots in out/demo/ (fullscreen-1.png, fullscreen-2.png, after.png)"
