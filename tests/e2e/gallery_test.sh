#!/usr/bin/env bash
# The ui's native controls under Wine: gallery.exe shows each of them; the
# mouse and the keyboard drive them as a user would, and every handler call
# the program logs is checked: a click, a track bar drag, typing, Tab and
# Shift+Tab, Enter and Esc on a modal dialog, Esc on the main form.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
APP=$E2E_BIN/gallery.exe
[ -f "$APP" ] || { echo "missing $APP"; exit 1; }
e2e_start

files=$E2E_DIR/files
mkdir -p "$files"
: >"$files/Alpha.txt"
: >"$files/Beta.dat"
convert -size 32x32 xc:'#FF0000' BMP3:"$E2E_DIR/red.bmp" || { echo "convert failed"; exit 1; }
e2e_plain_swf "$E2E_DIR/green.swf" 00FF00 160 120
log=$E2E_DIR/gallery.log

e2e_spawn "$APP" "$(e2e_winpath "$log")" "$(e2e_winpath "$E2E_DIR/red.bmp")" "$(e2e_winpath "$files")" \
  "$(e2e_winpath "$E2E_DIR/green.swf")"
APP_PID=$E2E_PID
e2e_wait_for 60 grep -q '^ready' "$log" 2>/dev/null || { echo "gallery did not start: $(cat "$log" 2>/dev/null)"; exit 1; }
# The first tab stop takes the focus when the form is activated.
e2e_wait_for 10 grep -q '^Enter btnClick' "$log" && e2e_pass "the first tab stop has the focus" ||
  e2e_fail "focus at start: $(tail -3 "$log")"

# pos NAME: "left top width height" on the screen.
pos() { tr -d '\r' <"$log" | awk -v n="$1" '$1 == "pos" && $2 == n { print $3, $4, $5, $6 }' | tail -1; }
centre() { pos "$1" | awk '{ printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2 }'; }
# Waits for a line in the log; the lines since the mark must equal the list.
mark() { MARK=$(wc -l <"$log"); }
since() { tail -n +"$((MARK + 1))" "$log" | tr -d '\r' | grep -v '^pos ' | paste -sd ';'; }
expect_since() {
  local name=$1 want=$2
  e2e_wait_for 10 bash -c "tail -n +$((MARK + 1)) '$log' | tr -d '\r' | grep -v '^pos ' | paste -sd ';' | grep -qxF '$want'"
  local got
  got=$(since)
  [ "$got" = "$want" ] && e2e_pass "$name" || e2e_fail "$name: got '$got', want '$want'"
}
key() { xdotool mousemove $(centre "$1") && sleep 0.2 && xdotool key "$2"; }

caption=$(tr -d '\r' <"$log" | sed -n 's/^caption //p')
[ "$caption" = "Gallery Ünïcødé 名前" ] && e2e_pass "caption beyond the ANSI code page" ||
  e2e_fail "caption: '$caption'"
[ "$(tr -d '\r' <"$log" | sed -n 's/^files //p')" = 2 ] && e2e_pass "the file list lists the folder" ||
  e2e_fail "file list: $(grep '^files' "$log")"

sleep 1
e2e_screenshot "$E2E_DIR/gallery.png"
# Pictures: the stretched one red all over, the other red in its top-left
# 32 x 32 only; the movie on its notebook page green.
read -r ix iy _ _ <<<"$(pos Image1)"
read -r jx jy _ _ <<<"$(pos Image2)"
read -r mx my _ _ <<<"$(pos ShockwaveFlash1)"
red=255,0,0
px() { e2e_pixel "$1" "$2"; }
[ "$(px $((ix + 60)) $((iy + 60)))" = $red ] && [ "$(px $((ix + 2)) $((iy + 2)))" = $red ] &&
  e2e_pass "stretched picture fills its control" || e2e_fail "stretched picture: $(px $((ix + 60)) $((iy + 60)))"
[ "$(px $((jx + 16)) $((jy + 16)))" = $red ] && [ "$(px $((jx + 50)) $((jy + 50)))" != $red ] &&
  e2e_pass "unstretched picture keeps its size" || e2e_fail "unstretched picture: $(px $((jx + 50)) $((jy + 50)))"
[ "$(px $((mx + 80)) $((my + 60)))" = 0,255,0 ] && e2e_pass "movie plays on a notebook page" ||
  e2e_fail "movie on the page: $(px $((mx + 80)) $((my + 60)))"

# A click on the button.
mark
xdotool mousemove $(centre btnClick) click 1
expect_since "button click" "btnClickClick"

# The track bar's thumb dragged to the right end.
mark
read -r tx ty tw th <<<"$(pos Thumb)"
read -r bx by bw bh <<<"$(pos TrackBar1)"
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) mousedown 1
sleep 0.2
for x in 40 80 120 160 $((bw + 40)); do xdotool mousemove $((bx + x)) $((ty + th / 2)); sleep 0.1; done
xdotool mouseup 1
e2e_wait_for 10 grep -q '^TrackBar1Change 100' "$log"
got=$(since)
case "$got" in
  "Enter TrackBar1;TrackBar1Change "*";TrackBar1Change 100") e2e_pass "track bar drag: $got" ;;
  *) e2e_fail "track bar drag: '$got'" ;;
esac

# Typing into the edit.
mark
xdotool mousemove $(centre Edit1) click 1
sleep 0.2
xdotool type --delay 50 "abc"
expect_since "typing into the edit" "Enter Edit1;Edit1Change a;Edit1Change ab;Edit1Change abc"

# Tab and Shift+Tab from the edit: the memo, then back.
mark
key Edit1 Tab
e2e_wait_for 5 grep -q '^Enter Memo1' "$log"
key Edit1 shift+Tab
expect_since "Tab and Shift+Tab" "Enter Memo1;Enter Edit1"

# The modal dialog: Enter clicks OK, Esc clicks Cancel; the owner is disabled meanwhile.
# The first round moves the focus to the Dialog button; it keeps it after.
for round in "Return:btnOkClick:1:Enter btnDialog;" "Escape:btnCancelClick:2:"; do
  IFS=: read -r k handler result entered <<<"$round"
  mark
  xdotool mousemove $(centre btnDialog) click 1
  e2e_wait_for 10 bash -c "tail -n +$((MARK + 1)) '$log' | grep -q '^DialogActivate'"
  # A click on the disabled owner does nothing.
  xdotool mousemove $(centre btnClick) click 1
  sleep 0.3
  key Dialog "$k"
  expect_since "modal dialog, $k" "${entered}DialogActivate;$handler;ShowModal $result"
done

# Esc on the main form clicks its cancel button, which closes it.
mark
key Edit1 Escape
expect_since "Esc on the main form" "btnCloseClick;FormClose"
if e2e_wait_for 20 bash -c "! kill -0 $APP_PID 2>/dev/null"; then
  wait "$APP_PID"; rc=$?
  [ "$rc" = 0 ] && e2e_pass "gallery ends with exit code 0" || e2e_fail "exit code $rc"
else
  e2e_fail "gallery still running"
  kill "$APP_PID" 2>/dev/null
fi

e2e_finish
