#!/usr/bin/env bash
# A file copy, profile writes, a registry write and a shell link into a folder
# named beyond the ANSI code page, through the programs' platform services;
# read back by the same code in a second process and checked from Linux.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start

name='Ünïcødé 名前'
drive=$WINEPREFIX/drive_c
folder=$drive/$name
result=$drive/unicodeops.txt
value() { awk -v k="$1" '$1 == k { sub(/^[^ ]+ /, ""); print; exit }' "$result"; }
check() { # description, key, expected
  local got
  got=$(value "$2")
  [ "$got" = "$3" ] && e2e_pass "$1" || e2e_fail "$1: $2 is '$got', expected '$3'"
}

rc=$(e2e_run 120 "$E2E_BIN/unicodeops.exe" make 'C:\')
[ "$rc" = 0 ] || e2e_fail "unicodeops make exited with $rc"
timeout 60 wineserver -w 2>/dev/null
rc=$(e2e_run 120 "$E2E_BIN/unicodeops.exe" check 'C:\')
[ "$rc" = 0 ] || e2e_fail "unicodeops check exited with $rc"
[ -f "$result" ] || { e2e_fail "no results"; e2e_finish; }
tr -d '\r' <"$result" >"$result.lf" && mv "$result.lf" "$result"
cat "$result"

# Results of the first run ("make" section), then the second process's reading.
check "the folder is created with its parents" create-folder 1
check "the file is copied" copy 1
check "a copy without overwrite leaves the existing file" copy-no-overwrite 0
check "the profile write succeeds" profile-write 1
check "the registry key is made and written" registry-write 1
check "the link is written" link-write 1
check "a started program is waited for" process-wait 1
check "its exit code comes back" process-exit 7
[ "$(value acp)" != 1252 ] || check "ANSI code-page text reads as UTF-8" ansi-text 'Café'
[ -n "$(value programs-folder)" ] && e2e_pass "the start-menu Programs folder is known" || e2e_fail "no Programs folder"

second() { sed -n '/^\[check\]/,$p' "$result" | awk -v k="$1" '$1 == k { sub(/^[^ ]+ /, ""); print; exit }'; }
expect2() {
  local got
  got=$(second "$2")
  [ "$got" = "$3" ] && e2e_pass "$1 (second process)" || e2e_fail "$1: $2 is '$got', expected '$3'"
}
expect2 "the copied file is there" copy-exists 1
expect2 "with its bytes" copy-bytes 'copied through the file service'
expect2 "the saver INI Path reads back" saver-ini-path "C:\\$name\\"
expect2 "the install log value reads back" log-directory1 "C:\\$name"
expect2 "the registry value reads back" registry-path "C:\\$name"
expect2 "the link's target reads back" link-target "C:\\$name\\Dätä 名前.txt"
expect2 "the link's working folder reads back" link-workdir "C:\\$name"
expect2 "the link's description reads back" link-description "Ocean 名前 screen saver"
expect2 "the folder lists the copy by its name" listed "Dätä 名前.txt"
expect2 "the copy has a short form" short-path-empty 0

# From Linux: the names are the UTF-8 names under the prefix.
[ -d "$folder" ] && e2e_pass "the folder exists at its UTF-8 path" || e2e_fail "no folder '$folder'"
[ "$(cat "$folder/Dätä 名前.txt" 2>/dev/null)" = 'copied through the file service' ] &&
  e2e_pass "the copy exists at its UTF-8 path" || e2e_fail "copy missing under $folder"
[ -s "$folder/Ocean 名前.lnk" ] && e2e_pass "the link file exists" || e2e_fail "no link file"
# The saver INI is UTF-16LE (the mark), and the value is in it.
ini=$(find "$drive/windows" -maxdepth 1 -iname e2eunicode.ini | head -1)
if [ -n "$ini" ] && [ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = fffe ] &&
  iconv -f UTF-16LE -t UTF-8 "$ini" | tr -d '\r' | grep -qF "Path=C:\\$name\\"; then
  e2e_pass "the saver INI is UTF-16 and holds the folder"
else
  e2e_fail "saver INI '$ini' does not hold the folder"
fi
iconv -f UTF-16LE -t UTF-8 "$folder/UNINSTALL.INI" 2>/dev/null | tr -d '\r' | grep -qF "DIRECTORY1=C:\\$name" &&
  e2e_pass "the install log holds the folder" || e2e_fail "install log"
# Wine keeps the registry in text files with non-ASCII as \x escapes.
grep -q 'GlintrexE2E' "$WINEPREFIX/user.reg" && e2e_pass "the key is in the prefix's registry" ||
  e2e_fail "no key in user.reg"
echo "Wine with a profile file it creates itself: raw-profile-survives=$(value raw-profile-survives)"
e2e_finish
