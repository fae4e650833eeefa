#!/usr/bin/env bash
# Start-up of the saver under Wine: the modes that end at once, the single
# instance rule and the start-up guard.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start
SAVER=$E2E_BIN/saver.exe
PACK=${E2E_NATIVE_BIN:?}/glintrex-pack

# A package whose movie is a plain black stage, found through saver.ini.
e2e_plain_swf "$E2E_DIR/black.swf" 000000 640 480
"$PACK" build --movie "$E2E_DIR/black.swf" --out "$E2E_DIR/pkg" --name Plain --no-programs \
  --hide-cursor no --scale exact-fit >/dev/null || e2e_fail "glintrex-pack build"
e2e_install_package "$E2E_DIR/pkg" Plain saver.ini

# A preview without a usable window handle ends at once, showing nothing.
rc=$(e2e_run 30 "$SAVER" /p abc)
[ "$rc" = 0 ] && e2e_no_window TfrmFullScreen && e2e_pass "/p abc exits 0 without a window" ||
  e2e_fail "/p abc: rc=$rc windows=$(e2e_windows TfrmFullScreen)"

# Full screen: one instance covers the screen; a second /s leaves it alone.
e2e_spawn "$SAVER" /s
first=$E2E_PID
if e2e_wait_for 30 e2e_has_window TfrmFullScreen; then
  line=$(e2e_windows TfrmFullScreen)
  [ "${line#*|*|}" = "0,0,1024,768|1" ] && e2e_pass "/s covers the screen, topmost" || e2e_fail "/s window: $line"
  e2e_screenshot "$E2E_DIR/fullscreen.png"
  [ "$(e2e_pixel 512 384)" = "0,0,0" ] && [ "$(e2e_pixel 5 760)" = "0,0,0" ] &&
    e2e_pass "the screen is black" || e2e_fail "screen pixel $(e2e_pixel 512 384)"
  rc=$(e2e_run 30 "$SAVER" /s)
  count=$(e2e_windows TfrmFullScreen | wc -l)
  if [ "$rc" = 0 ] && [ "$count" = 1 ] && kill -0 $first 2>/dev/null; then
    e2e_pass "a second /s exits 0 at once and leaves the first running"
  else
    e2e_fail "second /s: rc=$rc windows=$count"
  fi
  # A preview start while the saver runs does nothing either.
  rc=$(e2e_run 30 "$SAVER" /p 4711)
  [ "$rc" = 0 ] && e2e_pass "/p 4711 beside a running saver exits 0" || e2e_fail "/p beside saver rc=$rc"
  xdotool mousemove 500 400
  xdotool key Escape
  if e2e_wait_for 10 e2e_no_window TfrmFullScreen; then
    wait $first; rc=$?
    [ "$rc" = 0 ] && e2e_pass "Esc ends the saver with exit code 0" || e2e_fail "exit code after Esc: $rc"
  else
    e2e_fail "Esc did not end the saver"; kill $first 2>/dev/null
  fi
else
  e2e_fail "/s showed no full-screen window"; kill $first 2>/dev/null
fi

# The start-up guard: an owned "TD97"/"D97" window makes /s bring its owner
# forward and end; without an owner the saver starts as usual.
mark=$E2E_DIR/mark
e2e_spawn "$E2E_BIN/d97owner.exe" "$(e2e_winpath "$mark")" 20
helper=$E2E_PID
e2e_wait_for 30 test -f "$mark.ready" || e2e_fail "guard helper did not start"
sleep 0.5
[ -f "$mark" ] && e2e_fail "owner was foreground before the saver ran"
rc=$(e2e_run 30 "$SAVER" /s)
e2e_wait_for 5 test -f "$mark"
if [ "$rc" = 0 ] && [ -f "$mark" ] && e2e_no_window TfrmFullScreen; then
  e2e_pass "owned TD97 window: the owner comes forward and the saver ends without a window"
else
  e2e_fail "guard: rc=$rc mark=$([ -f "$mark" ] && echo yes || echo no) windows=$(e2e_windows TfrmFullScreen)"
fi
kill $helper 2>/dev/null; wait $helper 2>/dev/null

rm -f "$mark" "$mark.ready"
e2e_spawn "$E2E_BIN/d97owner.exe" "$(e2e_winpath "$mark")" 20 noowner
helper=$E2E_PID
e2e_wait_for 30 test -f "$mark.ready"
e2e_spawn "$SAVER" /s
saver=$E2E_PID
if e2e_wait_for 30 e2e_has_window TfrmFullScreen; then
  e2e_pass "a TD97 window without owner lets the saver start"
else
  e2e_fail "TD97 without owner blocked the saver"
fi
kill $saver $helper 2>/dev/null; wait $saver $helper 2>/dev/null

e2e_finish
