#!/usr/bin/env bash
# Setup under Wine: a silent install (every page off) of a package made by
# glintrex-pack into a folder whose name is beyond the ANSI code page, read
# back from the disk; a foreign file in the setup folder survives.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start
PACK=${E2E_NATIVE_BIN:?}/glintrex-pack
C=$WINEPREFIX/drive_c

e2e_plain_swf "$E2E_DIR/black.swf" 000000 640 480
# Install.dat: caption kept, texts empty, all three pages off, the folder.
printf 'Setup\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nFalse\r\nFalse\r\nFalse\r\n\r\n\r\nC:\\Savers\\Заставка\\\r\n' \
  >"$E2E_DIR/Install.dat"
# After.txt: no action, tray refused, desktop flag empty (no desktop link,
# but its start-menu link), a start-menu group.
printf '0\r\nFalse\r\n\r\nTrue\r\n\r\n' >"$E2E_DIR/After.txt"
printf 'not a real control' >"$E2E_DIR/swFlash.ocx"
printf 'read me' >"$E2E_DIR/Readme.txt"
"$PACK" build --movie "$E2E_DIR/black.swf" --out "$E2E_DIR/pkg" --name Plain --programs "$E2E_BIN" \
  --install-dat "$E2E_DIR/Install.dat" --after-txt "$E2E_DIR/After.txt" --readme-txt "$E2E_DIR/Readme.txt" \
  --file "$E2E_DIR/swFlash.ocx" >/dev/null || e2e_fail "glintrex-pack build"
cp -r "$E2E_DIR/pkg" "$C/pkg"
printf 'mine' >"$C/pkg/Letter.doc"

rc=$(e2e_run 120 "$C/pkg/INSTALL.EXE" QnbmxPoregze)
[ "$rc" = 0 ] && e2e_pass "silent install ends with 0" || e2e_fail "silent install rc=$rc"
dest="$C/Savers/Заставка"
missing=""
for f in Movie.swf Data.dat Readme.txt Uninstall.exe UNINSTALL.INI; do [ -f "$dest/$f" ] || missing="$missing $f"; done
[ -z "$missing" ] && e2e_pass "package files in the install folder" || e2e_fail "missing in install folder:$missing"
[ -f "$C/windows/Plain.scr" ] && e2e_pass "saver in the Windows folder" || e2e_fail "no Plain.scr in the Windows folder"
ini_text() { iconv -f UTF-16 -t UTF-8 "$1" 2>/dev/null || cat "$1"; }
ini_text "$C/windows/Plain.ini" | tr -d '\r' | grep -qx 'Path=C:\\Savers\\Заставка\\' &&
  e2e_pass "saver INI Path" || e2e_fail "saver INI: $(ini_text "$C/windows/Plain.ini")"
log=$(ini_text "$dest/UNINSTALL.INI" | tr -d '\r')
for line in 'FILE1=C:\windows\Plain.scr' 'FILE4=Movie.swf' 'FILE10=Readme.txt' 'DIRECTORY1=C:\Savers\Заставка' \
  'CFGFILE=GlintrexSaver.ini' '[SHORTCUTS]'; do
  grep -qixF "$line" <<<"$log" && e2e_pass "log has $line" || e2e_fail "log lacks $line: $log"
done
grep -q '^KEY1=' <<<"$log" && e2e_fail "tray refused but KEY1 logged" || e2e_pass "no Run value logged"
links=$(find "$C/users" -path '*Plain screen saver*' -name '*.lnk' 2>/dev/null | sed 's|.*/||' | sort | tr '\n' ',')
[ "$links" = "Plain screen saver.lnk,Uninstall.lnk," ] && e2e_pass "start-menu group links" ||
  e2e_fail "start-menu links: $links"
[ -f "$C/pkg/Letter.doc" ] && [ ! -f "$C/pkg/Movie.swf" ] && [ ! -f "$C/pkg/Data.dat" ] &&
  e2e_pass "setup folder emptied of the package, the foreign file kept" ||
  e2e_fail "setup folder after close: $(ls "$C/pkg" | tr '\n' ' ')"
# A package with every page on (no Install.dat), for the wizard runs below.
paged() {
  rm -rf "$E2E_DIR/$1" "$C/$1"
  "$PACK" build --movie "$E2E_DIR/black.swf" --out "$E2E_DIR/$1" --name "$2" --programs "$E2E_BIN" \
    --file "$E2E_DIR/swFlash.ocx" >/dev/null || e2e_fail "glintrex-pack build $2"
  cp -r "$E2E_DIR/$1" "$C/$1"
  # The stand-in control has no version information: a second install of it
  # would end the step with that error, so each run starts without it.
  rm -rf "$C/windows/system32/Macromed"
}
# Screen position of a point of the wizard's 432 x 216 client area.
client_point() {
  local line l t r b
  line=$(e2e_windows TfrmInstall | head -1)
  IFS=, read -r l t r b <<<"$(cut -d'|' -f3 <<<"$line")"
  local frame=$(( (r - l - 432) / 2 ))
  echo "$(( l + frame + $1 )) $(( b - frame - 216 + $2 ))"
}
dialog_up() { e2e_has_window '#32770'; }

# Pages on: welcome, folder, finish; keys and the mouse drive them.
paged pkg2 Paged
dest2="$C/Program Files/Paged/Screen Saver"
e2e_spawn "$C/pkg2/INSTALL.EXE" QnbmxPoregze
pid=$E2E_PID
if e2e_wait_for 60 e2e_has_window TfrmInstall; then
  sleep 1
  e2e_screenshot "$E2E_DIR/setup_welcome.png"
  e2e_windows TfrmInstall | grep -q '|Setup|' && e2e_pass "wizard window titled Setup" ||
    e2e_fail "wizard window: $(e2e_windows TfrmInstall)"
  # Esc has no Cancel button to press; Alt+N and Alt+B move between the pages,
  # seen on the Back button, which only the folder page enables.
  back_button() { read -r x y <<<"$(client_point 269 187)"; import -window root -crop 75x25+$x+$y +repage "$1"; }
  differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
  back_button "$E2E_DIR/back0.png"
  xdotool key Escape
  sleep 1
  e2e_has_window TfrmInstall && ! dialog_up && e2e_pass "Esc leaves the wizard as it is" || e2e_fail "Esc changed the wizard"
  xdotool key alt+n
  sleep 1
  back_button "$E2E_DIR/back1.png"
  xdotool key alt+b
  sleep 1
  back_button "$E2E_DIR/back2.png"
  differ "$E2E_DIR/back0.png" "$E2E_DIR/back1.png" && ! differ "$E2E_DIR/back0.png" "$E2E_DIR/back2.png" &&
    e2e_pass "Alt+N to the folder page, Alt+B back" || e2e_fail "Alt+N/Alt+B did not move between the pages"
  xdotool key alt+n
  sleep 1
  e2e_screenshot "$E2E_DIR/setup_folder.png"
  [ ! -e "$dest2" ] && e2e_pass "nothing installed on the welcome and folder pages" || e2e_fail "installed too early"
  read -r x y <<<"$(client_point 389 199)"
  xdotool mousemove "$x" "$y" click 1
  e2e_wait_for 60 test -f "$dest2/UNINSTALL.INI" && e2e_pass "Next on the folder page installs" ||
    e2e_fail "no install after Next"
  sleep 1
  e2e_screenshot "$E2E_DIR/setup_finish.png"
  xdotool key Return
  if e2e_wait_for 30 e2e_no_window TfrmInstall; then
    wait $pid; rc=$?
    [ "$rc" = 0 ] && e2e_pass "Finish ends the wizard" || e2e_fail "wizard rc=$rc"
  else
    e2e_fail "Finish did not end the wizard"; kill $pid 2>/dev/null
  fi
  [ -f "$dest2/Movie.swf" ] && [ ! -f "$C/pkg2/Movie.swf" ] && e2e_pass "paged install copied, setup folder emptied" ||
    e2e_fail "paged install: $(ls "$dest2" 2>&1 | tr '\n' ' ')"
else
  e2e_fail "the wizard window did not show"; kill $pid 2>/dev/null
fi

# Cancel answered Yes installs nothing.
paged pkg3 Cancelled
e2e_spawn "$C/pkg3/INSTALL.EXE" QnbmxPoregze
pid=$E2E_PID
if e2e_wait_for 60 e2e_has_window TfrmInstall; then
  sleep 1
  read -r x y <<<"$(client_point 43 199)"
  xdotool mousemove "$x" "$y" click 1
  if e2e_wait_for 20 dialog_up; then
    e2e_screenshot "$E2E_DIR/setup_confirm.png"
    xdotool key Return
  fi
  if e2e_wait_for 30 e2e_no_window TfrmInstall; then
    wait $pid
    [ ! -e "$C/Program Files/Cancelled" ] && [ ! -f "$C/pkg3/Data.dat" ] &&
      e2e_pass "Cancel, Yes: nothing installed, setup folder emptied" || e2e_fail "after Cancel: $(ls "$C/pkg3")"
  else
    e2e_fail "Cancel did not close the wizard"; kill $pid 2>/dev/null
  fi
else
  e2e_fail "the wizard window did not show for Cancel"; kill $pid 2>/dev/null
fi

# A wrong argument: the refusal box, no wizard, nothing touched.
e2e_spawn "$C/pkg3/INSTALL.EXE" qnbmxporegze
pid=$E2E_PID
if e2e_wait_for 60 dialog_up; then
  e2e_screenshot "$E2E_DIR/setup_refused.png"
  e2e_no_window TfrmInstall && e2e_pass "refusal box without a wizard" || e2e_fail "wizard shown on refusal"
  # A box without an owner window gets no keyboard focus without a window manager.
  box=$(xdotool search --name '^Information$' | head -1)
  [ -n "$box" ] && xdotool windowfocus "$box"
  xdotool key Return
  if e2e_wait_for 20 bash -c "! kill -0 $pid 2>/dev/null"; then
    wait $pid; rc=$?
  else
    rc=running; kill $pid 2>/dev/null
  fi
  [ "$rc" = 0 ] && [ -f "$C/pkg3/INSTALL.EXE" ] && e2e_pass "refused run ends with 0, files untouched" ||
    e2e_fail "refused: rc=$rc"
else
  e2e_fail "no refusal box"; kill $pid 2>/dev/null
fi
e2e_finish
