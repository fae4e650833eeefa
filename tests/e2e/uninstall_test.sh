#!/usr/bin/env bash
# Install and uninstall under Wine: a package with every option on (start
# menu group, desktop link, tray program, extra files) installed silently,
# read back (links, Run value, screen-saver settings), then Uninstall.exe run
# from the install folder and confirmed: everything the log names goes, and
# only what must stay stays.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/uninstall_lib.sh"
E2E_PRIVATE_HOME=1 e2e_start
PACK=${E2E_NATIVE_BIN:?}/glintrex-pack
C=$WINEPREFIX/drive_c
WINE=$WINE_LOADER
ini_text() { iconv -f UTF-16 -t UTF-8 "$1" 2>/dev/null || cat "$1"; }
reg_value() { "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"; }
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

e2e_plain_swf "$E2E_DIR/black.swf" 000000 640 480
printf 'Setup\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nFalse\r\nFalse\r\nFalse\r\n\r\n\r\nC:\\Savers\\Full\\\r\n' >"$E2E_DIR/Install.dat"
# No action after installing; tray program, desktop link and start-menu group on.
printf '0\r\nTrue\r\nTrue\r\nTrue\r\n\r\n' >"$E2E_DIR/After.txt"
printf 'Extra1.txt\r\nExtra2.txt\r\n' >"$E2E_DIR/Extras.txt"
printf 'one' >"$E2E_DIR/Extra1.txt"
printf 'two' >"$E2E_DIR/Extra2.txt"
printf 'not a real control' >"$E2E_DIR/swFlash.ocx"
printf 'read me' >"$E2E_DIR/Readme.txt"
# Stand-ins for the tray program and the saver starter: a program that ends by itself.
cp "$E2E_BIN/wininfo.exe" "$E2E_DIR/TaskTray.exe"
cp "$E2E_BIN/wininfo.exe" "$E2E_DIR/RunSaver.exe"
files=()
for f in swFlash.ocx Extras.txt Extra1.txt Extra2.txt TaskTray.exe RunSaver.exe; do files+=(--file "$E2E_DIR/$f"); done
"$PACK" build --movie "$E2E_DIR/black.swf" --out "$E2E_DIR/pkg" --name Full --section FullSection \
  --programs "$E2E_BIN" --install-dat "$E2E_DIR/Install.dat" --after-txt "$E2E_DIR/After.txt" \
  --readme-txt "$E2E_DIR/Readme.txt" "${files[@]}" >/dev/null || e2e_fail "glintrex-pack build"
cp -r "$E2E_DIR/pkg" "$C/pkg"
# A name that climbs out of the setup folder, which glintrex-pack itself refuses.
printf '..\\Outside.txt\r\n' >>"$C/pkg/Extras.txt"
printf 'outside' >"$C/Outside.txt"

rc=$(e2e_run 120 "$C/pkg/INSTALL.EXE" QnbmxPoregze)
[ "$rc" = 0 ] && e2e_pass "install ends with 0" || e2e_fail "install rc=$rc"
dest="$C/Savers/Full"
log=$(ini_text "$dest/UNINSTALL.INI" | tr -d '\r')
for line in 'FILE5=TaskTray.exe' 'FILE11=RunSaver.exe' 'FILE17=Extra1.txt' 'FILE18=Extra2.txt' \
  'SHORTCUT4=Full screen saver.lnk' 'KEY1=Full screen saver' 'SECTION=FullSection'; do
  grep -qixF "$line" <<<"$log" && e2e_pass "log has $line" || e2e_fail "log lacks $line: $log"
done
grep -q '^FILE19=' <<<"$log" && e2e_fail "the climbing extra name was logged" || e2e_pass "climbing extra name not logged"
[ -f "$dest/Extra1.txt" ] && [ -f "$dest/Extra2.txt" ] && [ ! -e "$C/Savers/Outside.txt" ] && [ -f "$C/Outside.txt" ] &&
  e2e_pass "extra files installed, the climbing name left alone" || e2e_fail "extras: $(ls "$dest" | tr '\n' ' ')"

# The desktop link lands in the private desktop folder and starts RunSaver.exe.
link=$(find -L "$C/users" "$HOME/Desktop" -name 'Full screen saver.lnk' -path '*Desktop*' 2>/dev/null | head -1)
if [ -n "$link" ]; then
  e2e_pass "desktop link made ($link)"
  # The target's path is in the link's item list and location block, in ANSI and UTF-16.
  words=$({ strings -a "$link"; strings -a -el "$link"; } | tr '\n' ' ')
  grep -qi 'RunSaver.exe' <<<"$words" && grep -qi 'Savers' <<<"$words" && grep -qw 'Full' <<<"$words" &&
    e2e_pass "desktop link targets RunSaver.exe in the install folder" ||
    e2e_fail "desktop link target: $words"
else
  e2e_fail "no desktop link: $(find "$C/users" "$HOME" -name '*.lnk' | tr '\n' ' ')"
fi
[ "$(reg_value "$run_key" 'Full screen saver')" = '"C:\Savers\Full\TaskTray.exe"' ] &&
  e2e_pass "tray Run value" || e2e_fail "Run value: $(reg_value "$run_key" 'Full screen saver')"
[ "$(reg_value 'HKCU\Control Panel\Desktop' ScreenSaveActive)" = 1 ] && e2e_pass "ScreenSaveActive 1" ||
  e2e_fail "ScreenSaveActive: $(reg_value 'HKCU\Control Panel\Desktop' ScreenSaveActive)"
saver=$(tr -d '\r' <"$C/windows/system.ini" 2>/dev/null | sed -n 's/^SCRNSAVE.EXE=//Ip')
grep -qi 'FULL' <<<"$saver" && e2e_pass "System.ini names the saver ($saver)" || e2e_fail "System.ini SCRNSAVE.EXE: '$saver'"
# Windows starts the saver by that (short) name; it must still find its package.
e2e_spawn "$saver" /s
pid=$E2E_PID
if e2e_wait_for 60 e2e_has_window TfrmFullScreen; then
  e2e_pass "the saver started by the System.ini name plays full screen"
  xdotool mousemove 500 400 key Escape
  e2e_wait_for 20 e2e_no_window TfrmFullScreen || kill $pid 2>/dev/null
else
  e2e_fail "the saver started by '$saver' showed no full-screen window"; kill $pid 2>/dev/null
fi
wait $pid 2>/dev/null
group=$(find "$C/users" -type d -name 'Full screen saver' -path '*Programs*' | head -1)
[ -n "$group" ] && [ "$(ls "$group" | wc -l)" = 3 ] && e2e_pass "start-menu group with three links" ||
  e2e_fail "start-menu group: $group $(ls "$group" 2>&1 | tr '\n' ' ')"

# A file of the user's own in the install folder, and the tray program's
# file made read-only, as if the program still held it.
printf 'mine' >"$dest/Letter.doc"
chmod a-w "$dest/TaskTray.exe"
E2E_UNINSTALL_RC=none
e2e_uninstall "$dest" yes "$E2E_DIR/uninstall" || e2e_fail "the uninstaller did not end"
[ "$E2E_UNINSTALL_RC" = 0 ] && e2e_pass "uninstaller ends with 0" || e2e_fail "uninstaller rc=$E2E_UNINSTALL_RC"
[ -f "$E2E_DIR/uninstall-box.png" ] && e2e_pass "tray program in use: its message came up" || e2e_fail "no tray message"
left=$(ls "$dest" 2>&1 | sort | tr '\n' ' ')
[ "$left" = "Letter.doc TaskTray.exe Uninstall.exe " ] &&
  e2e_pass "install folder keeps only the uninstaller, the user's file and the file that could not go" ||
  e2e_fail "install folder after uninstall: $left"
[ ! -e "$C/windows/Full.scr" ] && e2e_pass "saver program removed" || e2e_fail "Full.scr still there"
[ -n "$group" ] && [ ! -e "$group" ] && e2e_pass "start-menu group removed" || e2e_fail "group still there: $group"
[ -n "$link" ] && [ ! -e "$link" ] && e2e_pass "desktop link removed" || e2e_fail "desktop link still there"
[ -z "$(reg_value "$run_key" 'Full screen saver')" ] && e2e_pass "Run value removed" || e2e_fail "Run value still there"
# What stays: the saver INI, the screen-saver settings, the control, the shared section.
[ -f "$C/windows/Full.ini" ] && e2e_pass "saver INI stays" || e2e_fail "saver INI gone"
[ -n "$(tr -d '\r' <"$C/windows/system.ini" | sed -n 's/^SCRNSAVE.EXE=//Ip')" ] && e2e_pass "System.ini entry stays" ||
  e2e_fail "System.ini entry gone"
[ -f "$C/windows/system32/Macromed/flash/swFlash.ocx" ] && e2e_pass "player control stays" || e2e_fail "control gone"
ini_text "$C/windows/GlintrexSaver.ini" | tr -d '\r' | grep -qx '\[FullSection\]' &&
  e2e_pass "GlintrexSaver.ini section stays" || e2e_fail "GlintrexSaver.ini: $(ini_text "$C/windows/GlintrexSaver.ini")"
[ -f "$C/Outside.txt" ] && e2e_pass "file outside untouched" || e2e_fail "Outside.txt gone"

# Started again from the emptied folder: the missing-log message, nothing else.
pushd "$dest" >/dev/null
e2e_spawn "$dest/Uninstall.exe"
pid=$E2E_PID
popd >/dev/null
if e2e_wait_for 60 e2e_has_window '#32770'; then
  e2e_screenshot "$E2E_DIR/uninstall-nolog.png"
  e2e_no_window TfrmUninstall && e2e_pass "no log: message without the progress window" || e2e_fail "window shown without a log"
  box=$(xdotool search --name '^Glintrex Saver Un-Install$' | head -1)
  [ -n "$box" ] && xdotool windowfocus "$box" 2>/dev/null
  xdotool key Return
  e2e_wait_for 20 bash -c "! kill -0 $pid 2>/dev/null" && e2e_pass "no log: program ends" || { e2e_fail "still running"; kill $pid; }
  [ -f "$dest/Letter.doc" ] && e2e_pass "no log: nothing removed" || e2e_fail "no log: files removed"
else
  e2e_fail "no message without a log"; kill $pid 2>/dev/null
fi
e2e_finish
