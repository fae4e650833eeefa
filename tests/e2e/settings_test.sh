#!/usr/bin/env bash
# The settings dialog, the preview and the password change of the saver
# under Wine: the dialog's client height for the package, the volume slider
# moved by the mouse and stored by OK but not by the close command, the
# previews in a stand-in preview window and how fast they end, the modes that
# must end at once, and the password change call as the system library sees it.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start
SAVER='C:\windows\Glintrex.scr'
cp "$E2E_BIN/saver.exe" "$WINEPREFIX/drive_c/windows/Glintrex.scr"
INI=$WINEPREFIX/drive_c/windows/Glintrex.ini

# A private sound server with a null sink gives Wine a mixer device.
e2e_sound_server
pulse=$E2E_PULSE_PID

# package DIR CONTACTS SETTINGS-TEXT: Data.dat with web and mail links when
# CONTACTS is "yes", picture choice "0" (the movie), sound mode 2, and a blue
# movie; a stored volume of 0 so that the slider starts at its left end.
package() {
  rm -rf "$1"; mkdir -p "$1"
  python3 - "$1/Data.dat" "$2" <<'PY'
import sys
lines = [""] * 50
lines[0] = "Glintrex"; lines[8] = "TRUE"; lines[23] = "2"; lines[27] = "FILE"; lines[31] = "0"
if sys.argv[2] == "yes":
    lines[3] = "http://127.0.0.1:9/"; lines[4] = "Web"; lines[5] = "me@example.org"; lines[6] = "Mail"
open(sys.argv[1], "w", newline="").write("".join(l + "\r\n" for l in lines))
PY
  e2e_plain_swf "$1/Movie.swf" 2040C0 320 240
  [ -n "$3" ] && printf '%s\r\n' "$3" >"$1/Settings.txt"
  e2e_install_package "$1" pkg Glintrex.ini
  printf 'Volume=0\r\n' >>"$INI"
}

# The dialog's line from wininfo: class|title|l,t,r,b|topmost|client w,h.
dialog() { e2e_windows --client TfrmConfig | head -1; }
client_height() { dialog | awk -F'|' '{ split($5, c, ","); print c[2] }'; }
# Screen position of a point of the dialog's client area (Wine draws the
# frame itself: as wide on the left, right and bottom, plus the caption).
client_point() {
  local line l t r b cw ch
  line=$(dialog)
  IFS=, read -r l t r b <<<"$(cut -d'|' -f3 <<<"$line")"
  IFS=, read -r cw ch <<<"$(cut -d'|' -f5 <<<"$line")"
  local frame=$(( (r - l - cw) / 2 ))
  echo "$(( l + frame + $1 )) $(( b - frame - ch + $2 ))"
}
open_dialog() {
  e2e_spawn "$SAVER" "$@"
  DIALOG_PID=$E2E_PID
  e2e_wait_for 30 e2e_has_window TfrmConfig && sleep 1
}
# A dialog left open would stand in the way of the next checks: it goes.
closed() {
  e2e_wait_for 15 e2e_no_window TfrmConfig && { wait $DIALOG_PID 2>/dev/null; return 0; }
  kill $DIALOG_PID 2>/dev/null; wait $DIALOG_PID 2>/dev/null; e2e_wait_for 15 e2e_no_window TfrmConfig; return 1
}
stored_volume() { tr -d '\r\0' <"$INI" | awk -F= '/^Volume=/ { print $2 }'; }

# --- the client height by package (at 96 dots per inch), the movie in the
# dialog, the close box
for run in "no 286 /c" "yes 330 /c" "yes 433 -"; do
  set -- $run
  text=; [ "$2" = 433 ] && text="Thank you for using this saver."
  package "$E2E_DIR/pkg" "$1" "$text"
  args=(); [ "$3" != - ] && args=("$3")
  if open_dialog "${args[@]}"; then
    dialog
    title=$(dialog | cut -d'|' -f2)
    [ "$title" = "Settings..." ] && e2e_pass "caption with ${args[*]:-no argument}" || e2e_fail "caption '$title'"
    h=$(client_height)
    [ "$h" = "$2" ] && e2e_pass "client height $2 (contacts $1, text ${text:+yes})" || e2e_fail "client height '$h', not $2"
    e2e_screenshot "$E2E_DIR/settings-$2.png"
    # The movie fills the picture area: blue inside the dialog's upper part.
    read -r x y <<<"$(client_point 150 150)"
    [ "$(e2e_pixel "$x" "$y")" = "32,64,192" ] && e2e_pass "the movie plays in the dialog" ||
      e2e_fail "movie pixel $(e2e_pixel "$x" "$y")"
    # Without a window manager Wine leaves the frame undrawn and gives it no
    # X window, so the close box is reached by its key, the same close command.
    xdotool key alt+F4
    closed && e2e_pass "the close box ends the program" || e2e_fail "dialog still open"
    [ "$(stored_volume)" = 0 ] && e2e_pass "the close box stores nothing" || e2e_fail "the close box stored '$(stored_volume)'"
  else
    e2e_fail "no settings dialog (${args[*]:-no argument})"
  fi
done

# --- the slider dragged with the mouse, then OK
package "$E2E_DIR/pkg" yes ""
if open_dialog /c; then
  h=$(client_height)
  # The slider is 155 x 25 at (81, h - 33), the thumb at its left end.
  read -r x0 y <<<"$(client_point 91 $((h - 33 + 12)))"
  read -r x1 _ <<<"$(client_point $((81 + 77)) 0)"
  xdotool mousemove "$x0" "$y" mousedown 1 mousemove $((x0 + 20)) "$y" mousemove "$x1" "$y"
  sleep 0.3; xdotool mouseup 1
  e2e_screenshot "$E2E_DIR/settings-slider.png"
  read -r x y <<<"$(client_point $((245 + 37)) $((h - 33 + 12)))"
  xdotool mousemove "$x" "$y" click 1
  closed && e2e_pass "OK ends the program" || e2e_fail "dialog still open after OK"
  v=$(stored_volume)
  # The middle of the track is about half the range.
  [ -n "$v" ] && [ "$v" -gt 20000 ] && [ "$v" -lt 45000 ] && e2e_pass "OK stores the slider's position ($v)" ||
    e2e_fail "stored volume '$v'"
else
  e2e_fail "no settings dialog for the slider"
fi

# --- previews into a stand-in preview window (foreign drawing does not reach
# the screen under Wine, so the pictures themselves are checked headless)
preview_package() {
  rm -rf "$E2E_DIR/ppkg"; mkdir -p "$E2E_DIR/ppkg"
  python3 - "$E2E_DIR/ppkg/Data.dat" "$1" <<'PY'
import sys
lines = [""] * 50
lines[0] = "Glintrex"; lines[23] = "2"; lines[27] = "FILE"
lines[25] = "True" if sys.argv[2] == "movie" else "False"
open(sys.argv[1], "w", newline="").write("".join(l + "\r\n" for l in lines))
PY
  e2e_plain_swf "$E2E_DIR/ppkg/Movie.swf" 2040C0 320 240
  [ "$1" = picture ] && convert -size 100x60 xc:'#C02040' BMP3:"$E2E_DIR/ppkg/Preview.bmp"
  e2e_install_package "$E2E_DIR/ppkg" ppkg Glintrex.ini
}
# The Wine server of this test's prefix: it works in a folder named after the
# prefix's device and inode.
our_wineserver() {
  local want p
  want=$(stat -c '%d %i' "$WINEPREFIX" | awk '{ printf "server-%x-%x", $1, $2 }')
  for p in $(pgrep wineserver); do
    [ "$(basename "$(readlink /proc/$p/cwd)")" = "$want" ] && echo "$p"
  done
}
for run in "movie hide" "picture destroy" "icon hide"; do
  set -- $run
  preview_package "$1"
  rm -f "$E2E_DIR/host.txt" "$E2E_DIR/host.txt.children" "$E2E_DIR/host.txt.gone"
  e2e_spawn "$E2E_BIN/previewhost.exe" "$(e2e_winpath "$E2E_DIR/host.txt")" 10 "$2" 4
  host=$E2E_PID
  e2e_wait_for 20 test -s "$E2E_DIR/host.txt" || { e2e_fail "$1: no preview host"; continue; }
  hwnd=$(tr -d '\r\n' <"$E2E_DIR/host.txt")
  e2e_spawn "$SAVER" /p "$hwnd"
  # The Windows process itself, not the loader that started it.
  e2e_wait_for 20 pgrep -f "Glintrex.scr /p $hwnd\$" >/dev/null
  saver=$(pgrep -f "Glintrex.scr /p $hwnd\$" | head -1)
  saver=${saver:-$E2E_PID}
  sleep 2
  if kill -0 $saver 2>/dev/null; then
    e2e_pass "$1 preview runs while the window is visible"
    # CPU time in nanoseconds of the saver, and of the Wine server that
    # answers its window questions.
    server=$(our_wineserver); server=${server:-0}
    c0=$(awk '{ print $1 }' /proc/$saver/schedstat); s0=$(awk '{ print $1 }' /proc/$server/schedstat 2>/dev/null)
    t0=$(date +%s%N)
    sleep 2
    c1=$(awk '{ print $1 }' /proc/$saver/schedstat 2>/dev/null); s1=$(awk '{ print $1 }' /proc/$server/schedstat 2>/dev/null)
    t1=$(date +%s%N)
    [ -n "$c1" ] || e2e_fail "$1 preview ended while the window was visible"
    pct=$(( (${c1:-$c0} - c0) * 1000 / (t1 - t0) ))
    echo "measured: $1 preview CPU ${pct}/1000 of one core (Wine server $(( (${s1:-0} - ${s0:-0}) * 1000 / (t1 - t0) ))/1000)"
    [ "$pct" -lt 300 ] && e2e_pass "$1 preview stays far below one core" || e2e_fail "$1 preview CPU ${pct}/1000"
  else
    e2e_fail "$1 preview ended while the window was visible"
  fi
  e2e_wait_for 20 test -e "$E2E_DIR/host.txt.children" || e2e_fail "$1: host never reported"
  if [ "$1" = movie ]; then
    cat "$E2E_DIR/host.txt.children"
    tr -d '\r' <"$E2E_DIR/host.txt.children" | grep -q '^TPanel 153 113 1$' && e2e_pass "the movie's container is a child of the window, its size plus one" ||
      e2e_fail "children: $(cat "$E2E_DIR/host.txt.children")"
  fi
  # The host times the saver's windows going: the process itself lingers
  # under Wine while the system takes its windows down.
  e2e_wait_for 20 test -s "$E2E_DIR/host.txt.gone" || e2e_fail "$1: host never timed the end"
  read -r n ms rest <<<"$(tr -d '\r' <"$E2E_DIR/host.txt.gone")"
  echo "measured: $1 preview: its $n window(s) gone ${ms} ms after the window's $2 (${rest:-})"
  [ "${n:-0}" -gt 0 ] && [ "${ms:--1}" -ge 0 ] && [ "$ms" -le 1000 ] &&
    e2e_pass "$1 preview ends within a second of the window's $2" || e2e_fail "$1 preview: '$n $ms', left: ${rest:-}"
  e2e_wait_for 15 bash -c "! kill -0 $saver 2>/dev/null" && e2e_pass "$1 preview program exits" ||
    { e2e_fail "$1 preview program still running"; kill $saver 2>/dev/null; }
  wait $host 2>/dev/null
done

# --- the modes that end at once
start=$(date +%s)
code=$(e2e_run 20 "$SAVER" /p 12345678)
[ "$code" = 0 ] && [ $(( $(date +%s) - start )) -le 10 ] && e2e_pass "/p with no such window ends at once" ||
  e2e_fail "/p with no window: exit $code after $(( $(date +%s) - start )) s"
start=$(date +%s)
code=$(e2e_run 20 "$SAVER" /a 12345678)
[ "$code" = 0 ] && [ $(( $(date +%s) - start )) -le 10 ] && e2e_pass "/a returns at once" ||
  e2e_fail "/a: exit $code"

# /a asks the system's network provider library for the password change.
# For this one process a recorder stands in for it in the system folder
# (loaded before Wine's own by the override); every other process keeps
# Wine's, and the file goes back afterwards.
mpr=$WINEPREFIX/drive_c/windows/system32/mpr.dll
cp "$mpr" "$E2E_DIR/mpr.dll.wine"
cp "$E2E_BIN/pwdrecorder.dll" "$mpr"
rm -f "$E2E_DIR/pwd.txt"
code=$(WINEDLLOVERRIDES="$WINEDLLOVERRIDES;mpr=n" PWDRECORDER_LOG="$(e2e_winpath "$E2E_DIR/pwd.txt")" \
  e2e_run 20 "$SAVER" /a 4242)
cp "$E2E_DIR/mpr.dll.wine" "$mpr"
call=$(tr -d '\r' <"$E2E_DIR/pwd.txt" 2>/dev/null | head -3 | tr '\n' ' ')
echo "password change call: $call"
[ "$code" = 0 ] && [ "$call" = "SCRSAVE 4242 0 " ] && e2e_pass "/a calls the password change with SCRSAVE and the handle" ||
  e2e_fail "/a: exit $code, call '$call'"

# --- a preview started beside a running full-screen saver ends at once and
# leaves the keyboard with the saver
e2e_plain_swf "$E2E_DIR/blue.swf" 2040C0 320 240
rm -rf "$E2E_DIR/fpkg"
"${E2E_NATIVE_BIN:?}/glintrex-pack" build --movie "$E2E_DIR/blue.swf" --out "$E2E_DIR/fpkg" --name Glintrex \
  --no-programs --hide-cursor no >/dev/null || e2e_fail "glintrex-pack build"
e2e_install_package "$E2E_DIR/fpkg" fpkg Glintrex.ini
# The stand-in preview window exists before the saver starts, so that its
# own appearance takes no activation from the saver.
rm -f "$E2E_DIR/host.txt"
e2e_spawn "$E2E_BIN/previewhost.exe" "$(e2e_winpath "$E2E_DIR/host.txt")" 30 hide
host=$E2E_PID
e2e_wait_for 20 test -s "$E2E_DIR/host.txt" || e2e_fail "no preview host"
xdotool mousemove 0 400
e2e_spawn "$SAVER" /s
full=$E2E_PID
if e2e_wait_for 30 e2e_has_window TfrmFullScreen; then
  sleep 1.5
  start=$(date +%s)
  code=$(e2e_run 20 "$SAVER" /p "$(tr -d '\r\n' <"$E2E_DIR/host.txt")")
  [ $(( $(date +%s) - start )) -le 10 ] && e2e_pass "a preview beside the running saver ends at once" ||
    e2e_fail "the preview took $(( $(date +%s) - start )) s"
  sleep 0.5
  xdotool key Escape
  e2e_wait_for 15 e2e_no_window TfrmFullScreen && e2e_pass "Esc still ends the full-screen saver" ||
    { e2e_fail "Esc no longer reaches the full-screen saver"; kill $full 2>/dev/null; }
else
  e2e_fail "no full-screen saver"
fi
wait $full 2>/dev/null
kill $host 2>/dev/null; wait $host 2>/dev/null

timeout 20 wineserver -k 2>/dev/null
kill $pulse 2>/dev/null; wait $pulse 2>/dev/null
e2e_finish
