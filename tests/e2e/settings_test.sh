#!/usr/bin/env bash
# The settings dialog, the preview and the password change of the saver
# under Wine: the dialog's size for the package, the volume stored by OK and
# not by the close box, and the modes that must end at once.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start
SAVER='C:\windows\Glintrex.scr'
cp "$E2E_BIN/saver.exe" "$WINEPREFIX/drive_c/windows/Glintrex.scr"
INI=$WINEPREFIX/drive_c/windows/Glintrex.ini

# A private sound server with a null sink gives Wine a mixer device.
e2e_sound_server
pulse=$E2E_PULSE_PID

# package DIR SETTINGS-TEXT: Data.dat with web and mail links, picture choice
# "0" (the movie), sound mode 2, and a blue movie.
package() {
  rm -rf "$1"; mkdir -p "$1"
  python3 - "$1/Data.dat" <<'PY'
import sys
lines = [""] * 50
lines[0] = "Glintrex"; lines[8] = "TRUE"; lines[23] = "2"; lines[27] = "FILE"; lines[31] = "0"
lines[3] = "http://127.0.0.1:9/"; lines[4] = "Web"; lines[5] = "me@example.org"; lines[6] = "Mail"
open(sys.argv[1], "w", newline="").write("".join(l + "\r\n" for l in lines))
PY
  e2e_plain_swf "$1/Movie.swf" 2040C0 320 240
  [ -n "$2" ] && printf '%s\r\n' "$2" >"$1/Settings.txt"
  e2e_install_package "$1" pkg Glintrex.ini
}

height() { e2e_windows TfrmConfig | awk -F'|' '{ split($3, r, ","); print r[4] - r[2] }'; }
rect() { e2e_windows TfrmConfig | awk -F'|' '{ print $3 }'; }
open_dialog() {
  e2e_spawn "$SAVER" "$@"
  DIALOG_PID=$E2E_PID
  e2e_wait_for 30 e2e_has_window TfrmConfig && sleep 1
}
closed() { e2e_wait_for 15 e2e_no_window TfrmConfig && { wait $DIALOG_PID 2>/dev/null; true; }; }

# --- size by package: contacts only, then contacts and text
package "$E2E_DIR/pkg" ""
if open_dialog /c; then
  e2e_windows TfrmConfig
  title=$(e2e_windows TfrmConfig | cut -d'|' -f2)
  [ "$title" = "Settings..." ] && e2e_pass "the dialog's caption" || e2e_fail "caption '$title'"
  short=$(height)
  r=$(rect); left=${r%%,*}; rest=${r#*,}; top=${rest%%,*}
  e2e_screenshot "$E2E_DIR/settings-contacts.png"
  # The movie fills the picture area: blue inside the dialog's upper part.
  [ "$(e2e_pixel $((left + 150)) $((top + 150)))" = "32,64,192" ] && e2e_pass "the movie plays in the dialog" ||
    e2e_fail "movie pixel $(e2e_pixel $((left + 150)) $((top + 150)))"
  xdotool key alt+F4
  closed && e2e_pass "the close box ends the program" || e2e_fail "dialog still open"
  grep -qi '^Volume=' "$INI" && e2e_fail "the close box stored a volume" || e2e_pass "the close box stores nothing"
else
  e2e_fail "no settings dialog for /c"
fi

package "$E2E_DIR/pkg" "Thank you for using this saver."
if open_dialog; then
  tall=$(height)
  e2e_screenshot "$E2E_DIR/settings-text.png"
  [ -n "$short" ] && [ $((tall - short)) -eq $((433 - 330)) ] &&
    e2e_pass "the text row adds its height ($short -> $tall)" || e2e_fail "heights $short -> $tall"
  # The slider (one Tab back from OK) to its end, then OK.
  xdotool key shift+Tab End Tab Return
  closed && e2e_pass "OK ends the program" || e2e_fail "dialog still open after OK"
  v=$(tr -d '\r\0' <"$INI" | awk -F= '/^Volume=/ { print $2 }')
  [ "$v" = 65535 ] && e2e_pass "OK stores the slider's position" || e2e_fail "stored volume '$v'"
else
  e2e_fail "no settings dialog without arguments"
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
for run in "movie hide" "picture destroy" "icon hide"; do
  set -- $run
  preview_package "$1"
  rm -f "$E2E_DIR/host.txt" "$E2E_DIR/host.txt.children"
  e2e_spawn "$E2E_BIN/previewhost.exe" "$(e2e_winpath "$E2E_DIR/host.txt")" 5 "$2"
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
    c0=$(awk '{ print $14 + $15 }' /proc/$saver/stat); t0=$(date +%s%N)
    sleep 2
    c1=$(awk '{ print $14 + $15 }' /proc/$saver/stat); t1=$(date +%s%N)
    pct=$(( (c1 - c0) * 10 * 1000000000 / (t1 - t0) / 100 ))
    echo "measured: $1 preview CPU ${pct}/1000 of one core"
    [ "$pct" -lt 300 ] && e2e_pass "$1 preview stays far below one core" || e2e_fail "$1 preview CPU ${pct}/1000"
  else
    e2e_fail "$1 preview ended while the window was visible"
  fi
  e2e_wait_for 20 test -e "$E2E_DIR/host.txt.children" || e2e_fail "$1: host never reported"
  t0=$(date +%s%N)
  if [ "$1" = movie ]; then
    cat "$E2E_DIR/host.txt.children"
    tr -d '\r' <"$E2E_DIR/host.txt.children" | grep -q '^TPanel 153 113 1$' && e2e_pass "the movie's container is a child of the window, its size plus one" ||
      e2e_fail "children: $(cat "$E2E_DIR/host.txt.children")"
  fi
  while kill -0 $saver 2>/dev/null && [ $(( ($(date +%s%N) - t0) / 1000000 )) -lt 10000 ]; do sleep 0.05; done
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  echo "measured: $1 preview ended ${ms} ms after the window's $2"
  [ "$ms" -le 1000 ] && e2e_pass "$1 preview ends within a second of the window's $2" ||
    { e2e_fail "$1 preview ended only after ${ms} ms"; kill $saver 2>/dev/null; }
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
