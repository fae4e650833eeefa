#!/usr/bin/env bash
# The full-screen saver under Wine with packages made by glintrex-pack:
# playback, banner, ending by mouse and keys, movie commands, F12 and web
# link addresses, the taskbar, refusals of bad packages, the mouse path.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start
PACK=${E2E_NATIVE_BIN:?}/glintrex-pack
MOVIES=$E2E_NATIVE_BIN/e2e_movies
SAVER='C:\windows\Glintrex.scr'
cp "$E2E_BIN/saver.exe" "$WINEPREFIX/drive_c/windows/Glintrex.scr"
C=$WINEPREFIX/drive_c

"$MOVIES" plain 2040C0 "$E2E_DIR/blue.swf"
"$MOVIES" fscommand CLOSE true 60 "$E2E_DIR/close-true.swf"
"$MOVIES" fscommand CLOSE false 6 "$E2E_DIR/close-false.swf"
"$MOVIES" button CLOSE true "$E2E_DIR/close-button.swf"
"$MOVIES" fscommand WEBLINK 'http://127.0.0.1:9/glintrex' 60 "$E2E_DIR/weblink.swf"
# A movie may come from anywhere: a link to a program is not opened.
"$MOVIES" fscommand WEBLINK 'C:\pkg\weblink.cmd' 60 "$E2E_DIR/weblink-program.swf"

# A stand-in taskbar, shown for the whole run.
e2e_spawn "$E2E_BIN/toplevel.exe" Shell_TrayWnd "" 900
tray=$E2E_PID
e2e_wait_for 30 e2e_has_window Shell_TrayWnd || e2e_fail "no stand-in taskbar"

# pack NAME MOVIE [glintrex-pack options...]: builds C:\pkg for the saver.
pack() {
  local movie=$1; shift
  rm -rf "$E2E_DIR/pkg"
  "$PACK" build --movie "$movie" --out "$E2E_DIR/pkg" --name Glintrex --no-programs --hide-cursor no \
    --scale exact-fit --restart-delay 30 "$@" >/dev/null || e2e_fail "glintrex-pack build $*"
  printf '@echo off\r\necho f12>C:\\f12-marker.txt\r\n' >"$E2E_DIR/pkg/f12.cmd"
  printf '@echo off\r\necho weblink>C:\\weblink-marker.txt\r\n' >"$E2E_DIR/pkg/weblink.cmd"
  e2e_install_package "$E2E_DIR/pkg" pkg Glintrex.ini
  rm -f "$C/f12-marker.txt" "$C/weblink-marker.txt"
}

# Starts the saver and waits until it covers the screen. The pointer rests
# on the left edge (x = 0 counts as no position yet), so the system's own
# move message at the start records nothing.
covered() { [ "$(e2e_pixel 512 600)" != "255,255,255" ]; }
start() {
  xdotool mousemove 0 400
  e2e_spawn "$SAVER" /s
  SAVER_PID=$E2E_PID
  e2e_wait_for 30 e2e_has_window TfrmFullScreen && e2e_wait_for 10 covered && sleep 0.5
}
ended() { e2e_wait_for "${1:-15}" e2e_no_window TfrmFullScreen && { wait $SAVER_PID 2>/dev/null; true; }; }
still_playing() { sleep "${1:-1.5}"; e2e_has_window TfrmFullScreen; }
stop() { kill $SAVER_PID 2>/dev/null; wait $SAVER_PID 2>/dev/null; }

# --- playback, banner and the mouse rule
pack "$E2E_DIR/blue.swf" --banner-text "Press F12" --banner-color 200,30,40 --banner-text-color 250,240,10
if start; then
  e2e_screenshot "$E2E_DIR/banner.png"
  e2e_windows TfrmFullScreen
  [ "$(e2e_pixel 512 400)" = "32,64,192" ] && e2e_pass "the movie covers the screen" ||
    e2e_fail "movie pixel $(e2e_pixel 512 400)"
  [ "$(e2e_pixel 3 3)" = "200,30,40" ] && [ "$(e2e_pixel 1020 22)" = "200,30,40" ] &&
    [ "$(e2e_pixel 512 30)" = "32,64,192" ] && e2e_pass "the banner strip is 25 pixels in the colours of the package" ||
    e2e_fail "banner pixels $(e2e_pixel 3 3) $(e2e_pixel 1020 22) $(e2e_pixel 512 30)"
  convert "$E2E_DIR/banner.png" -crop 1024x25+0+0 +repage -fill black -opaque 'rgb(200,30,40)' \
    -format '%[fx:maxima.r>0.9 && maxima.g>0.9 ? 1 : 0]' info: | grep -q 1 &&
    e2e_pass "the banner text is drawn in its colour" || e2e_fail "no banner text colour"
  e2e_no_window Shell_TrayWnd && e2e_pass "the taskbar is hidden while playing" || e2e_fail "taskbar visible"
  xdotool mousemove 520 420   # the first move away from the edge only records the position
  still_playing 1 && e2e_pass "the first move never ends it" || e2e_fail "the first move ended it"
  xdotool mousemove 523 423
  still_playing 1.5 && e2e_pass "a 3-pixel move keeps it" || e2e_fail "a 3-pixel move ended it"
  t0=$(date +%s.%N)
  xdotool mousemove 540 440
  if ended 10; then
    e2e_pass "a 17-pixel move ends it ($(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s)"
  else e2e_fail "a long move did not end it"; stop; fi
  e2e_wait_for 5 e2e_has_window Shell_TrayWnd && e2e_pass "the taskbar is back after the end" ||
    e2e_fail "taskbar still hidden"
else e2e_fail "the saver did not start"; stop; fi

# --- Esc
pack "$E2E_DIR/blue.swf"
if start; then
  xdotool key Escape
  ended && e2e_pass "Esc ends it" || { e2e_fail "Esc did not end it"; stop; }
else e2e_fail "no start (Esc)"; stop; fi

# --- interactive movie: clicks and typing go to the movie; Esc and F12 end it
for key in Escape F12; do
  pack "$E2E_DIR/blue.swf" --interactive yes --f12-address 'C:\pkg\f12.cmd'
  if start; then
    xdotool mousemove 600 500 click 1 click 3 mousemove 100 100 mousemove 600 500 type "hello"
    if still_playing 1.5; then
      e2e_pass "interactive: moves, clicks and typing keep it ($key round)"
      xdotool key $key
      ended && e2e_pass "interactive: $key ends it" || { e2e_fail "interactive: $key did not end it"; stop; }
      if [ $key = F12 ]; then
        e2e_wait_for 10 test -f "$C/f12-marker.txt" && e2e_pass "F12 opens the F12 address" ||
          e2e_fail "F12 address not opened"
      else
        sleep 1; [ -f "$C/f12-marker.txt" ] && e2e_fail "Esc opened the F12 address" ||
          e2e_pass "Esc opens nothing"
      fi
    else e2e_fail "interactive movie ended on input"; stop; fi
  else e2e_fail "no start (interactive)"; stop; fi
done

# --- interactive movie with a button that sends CLOSE/true: a click beside it
# plays on, a click on it ends the saver. Exact fit at 1024 x 768: the
# button's square (220..420, 140..340 of 640 x 480) covers 352..672 x 224..544.
pack "$E2E_DIR/close-button.swf" --interactive yes
if start; then
  xdotool mousemove 200 650 click 1 mousemove 300 200 click 1
  if still_playing 2; then
    e2e_pass "interactive: a click beside the button keeps it"
    xdotool mousemove 512 384
    sleep 0.5
    [ "$(e2e_pixel 400 300)" = "240,120,20" ] && e2e_pass "the button shows its over state under the pointer" ||
      e2e_fail "button pixel under the pointer $(e2e_pixel 400 300)"
    xdotool click 1
    ended 15 && e2e_pass "interactive: clicking the button that sends CLOSE/true ends it" ||
      { e2e_fail "the button click did not end it"; stop; }
  else e2e_fail "a click beside the button ended it"; stop; fi
else e2e_fail "no start (button)"; stop; fi

# --- movie commands (sent five seconds in, once the test has seen the movie cover the screen)
pack "$E2E_DIR/close-true.swf"
start && ended 20 && e2e_pass "CLOSE/true from the movie ends it" || { e2e_fail "CLOSE/true did not end it"; stop; }
pack "$E2E_DIR/close-false.swf"
if start && still_playing 2; then e2e_pass "CLOSE/false does not end it"; else e2e_fail "CLOSE/false ended it"; fi
stop
pack "$E2E_DIR/weblink.swf"
if start && ended 20; then e2e_pass "WEBLINK to a web address ends it"
else e2e_fail "WEBLINK did not end it"; stop; fi
pack "$E2E_DIR/weblink-program.swf"
if start && still_playing 9; then
  sleep 2
  [ -f "$C/weblink-marker.txt" ] && e2e_fail "WEBLINK ran a program" ||
    e2e_pass "WEBLINK to a program is refused and the saver plays on"
else e2e_fail "WEBLINK to a program ended the saver"; fi
stop

# --- bad packages end without covering the screen
pack "$E2E_DIR/blue.swf"
printf 'tampered' >>"$C/pkg/Movie.swf"
dd if=/dev/zero of="$C/pkg/Movie.swf" bs=1 count=4 seek=$(( $(stat -c %s "$C/pkg/Movie.swf") / 2 )) conv=notrunc 2>/dev/null
rc=$(e2e_run 30 "$SAVER" /s)
[ "$rc" = 0 ] && e2e_no_window TfrmFullScreen && e2e_has_window Shell_TrayWnd &&
  e2e_pass "a digest mismatch ends it at once" || e2e_fail "digest mismatch: rc=$rc"
rm -f "$C/pkg/Data.dat"
rc=$(e2e_run 30 "$SAVER" /s)
[ "$rc" = 0 ] && e2e_no_window TfrmFullScreen && e2e_pass "a missing Data.dat ends it at once" ||
  e2e_fail "missing Data.dat: rc=$rc"

# --- the scripted mouse path moves the real pointer and clicks
pack "$E2E_DIR/blue.swf" --path-at-once yes --path-repeats no
printf '10:10:10\r\nCLICK\r\n50:50:30\r\n' >"$C/pkg/Path.Dat"
watch=$E2E_DIR/mouse.log
e2e_spawn "$E2E_BIN/mousewatch.exe" "$(e2e_winpath "$watch")" 20
watcher=$E2E_PID
e2e_wait_for 20 grep -q ready "$watch"
if start; then
  e2e_wait_for 10 grep -q 'pos 512,384' "$watch"
  grep -q 'pos 102,77' "$watch" && e2e_pass "the path puts the pointer at 10%" || e2e_fail "no 10% point"
  # The system maps the absolute click to a pixel by truncation: 102,76 or 102,77.
  grep -Eq 'down 102,7[67]' "$watch" && grep -Eq 'up 102,7[67]' "$watch" && e2e_pass "the path clicks at the last point" ||
    e2e_fail "no click at 102,77"
  grep -q 'pos 512,384' "$watch" && e2e_pass "the path reaches the centre" || e2e_fail "no centre point"
  still_playing 0.5 && e2e_pass "the path's own input does not end it" || e2e_fail "the path ended the saver"
  xdotool key Escape
  ended || { e2e_fail "Esc after the path"; stop; }
else e2e_fail "no start (path)"; stop; fi
kill $watcher 2>/dev/null
echo "mouse log:"; head -20 "$watch" | tr -d '\r'

kill $tray 2>/dev/null
e2e_finish
