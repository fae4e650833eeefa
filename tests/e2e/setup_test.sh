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
e2e_finish
