#!/usr/bin/env bash
# Tries a package made from your own movie, the way a user would meet it,
# on a private display and Wine prefix: builds the package, installs it with
# its INSTALL.EXE (silently, or through the wizard with INSTALL=wizard),
# plays the installed saver full screen, opens its settings dialog, and saves
# a screenshot of each step in out/try/. The package to ship stays in
# out/try/package/.
#   scripts/try.sh MOVIE.swf [glintrex-pack build options...]
# Environment: NAME (project name; default the movie's file name),
# INSTALL=silent|wizard (default silent), SECONDS_PLAYING (default 6).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
movie=${1:?usage: scripts/try.sh MOVIE.swf [glintrex-pack build options...]}
shift
[ -f "$movie" ] || { echo "try: no such movie: $movie" >&2; exit 2; }
movie=$(cd "$(dirname "$movie")" && pwd)/$(basename "$movie")
base=$(basename "$movie"); base=${base%.*}
name=${NAME:-$base}
mode=${INSTALL:-silent}
case "$mode" in silent | wizard) ;; *) echo "try: INSTALL must be silent or wizard" >&2; exit 2 ;; esac
export E2E_BIN=$root/build/win64/bin
pack=$root/build/native/bin/glintrex-pack
out=$root/out/try
source "$root/tests/e2e/lib.sh"
rm -rf "$out"; mkdir -p "$out"

step() { echo; echo "== $*"; }
boxes=0
# A message box of setup: a screenshot, then OK (the box has no owner, so
# without a window manager it must be given the keyboard first).
answer_box() {
  e2e_has_window '#32770' || return 1
  boxes=$((boxes + 1))
  sleep 0.5
  shot "setup-message-$boxes.png"
  local box
  box=$(xdotool search --name '^Information$' | head -1)
  [ -n "$box" ] && xdotool windowfocus "$box"
  xdotool key Return
  echo "setup showed a message box (out/try/setup-message-$boxes.png); OK pressed"
  sleep 1
}
shot() { import -window root "$out/$1"; echo "screenshot: out/try/$1"; }

step "1. the package: glintrex-pack build"
echo "\$ glintrex-pack build --movie $movie --out out/try/package --name $(printf '%q' "$name")$(printf ' %q' "$@")"
"$pack" build --movie "$movie" --out "$out/package" --name "$name" --programs "$E2E_BIN" "$@"

step "2. what the programs will do with it: glintrex-pack check"
echo "\$ glintrex-pack check out/try/package"
"$pack" check "$out/package" || { echo "try: the package would not play" >&2; exit 1; }

step "3. a private display and Windows (Xvfb and Wine)"
e2e_start
C=$WINEPREFIX/drive_c
echo "display $DISPLAY, prefix $WINEPREFIX"

step "4. install with INSTALL.EXE ($mode)"
# The setup folder holds the package and nothing else: the wizard empties it.
setup_dir="$C/setup"
cp -r "$out/package" "$setup_dir"
if [ "$mode" = silent ]; then
  # Only in this copy: an Install.dat with every page off.
  printf 'Setup\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nFalse\r\nFalse\r\nFalse\r\n\r\n\r\nC:\\Program Files\\%s\\\r\n' \
    "$name" >"$setup_dir/Install.dat"
  e2e_spawn "$setup_dir/INSTALL.EXE" QnbmxPoregze
  setup=$E2E_PID
  end=$(( $(date +%s) + 180 ))
  while kill -0 $setup 2>/dev/null && [ "$(date +%s)" -lt $end ]; do answer_box || sleep 1; done
  kill -0 $setup 2>/dev/null && { echo "try: INSTALL.EXE did not finish" >&2; kill $setup; exit 1; }
  rc=0; wait $setup || rc=$?
  [ "$rc" = 0 ] || { echo "try: INSTALL.EXE ended with $rc" >&2; exit 1; }
else
  e2e_spawn "$setup_dir/INSTALL.EXE" QnbmxPoregze
  setup=$E2E_PID
  page=1
  e2e_wait_for 60 e2e_has_window TfrmInstall || { echo "try: no wizard window" >&2; exit 1; }
  # Each page: a screenshot, then Enter (the default button: Next, then Finish).
  while e2e_has_window TfrmInstall && [ $page -le 8 ]; do
    sleep 1.5
    answer_box && continue
    shot "install-page-$page.png"
    xdotool key Return
    page=$((page + 1))
    sleep 2
  done
  e2e_wait_for 60 e2e_no_window TfrmInstall || { echo "try: the wizard did not close" >&2; kill $setup; exit 1; }
  wait $setup || true
fi
scr="$C/windows/$name.scr"
[ -f "$scr" ] || { echo "try: no $name.scr in the Windows folder after the install" >&2; exit 1; }
ini=$C/windows/$name.ini
echo "installed: C:\\windows\\$name.scr, $(iconv -f UTF-16 -t UTF-8 "$ini" 2>/dev/null | tr -d '\r' | grep '^Path=' ||
  tr -d '\r\0' <"$ini" | grep '^Path=')"

step "5. full screen: $name.scr /s"
xdotool mousemove 0 400
e2e_spawn "C:\\windows\\$name.scr" /s
saver=$E2E_PID
e2e_wait_for 60 e2e_has_window TfrmFullScreen || { echo "try: the saver did not start" >&2; exit 1; }
playing=${SECONDS_PLAYING:-6}
for i in 1 2 3; do
  sleep "$(awk -v s="$playing" 'BEGIN { print s / 3 }')"
  shot "fullscreen-$i.png"
done
# The first move only records the position; the next one ends the saver.
xdotool mousemove 300 300; sleep 0.5; xdotool mousemove 400 420
e2e_wait_for 15 e2e_no_window TfrmFullScreen && echo "a mouse move ended it" ||
  { echo "try: the saver did not end on a mouse move" >&2; kill $saver 2>/dev/null; }
wait $saver 2>/dev/null || true

step "6. the settings dialog: $name.scr /c"
e2e_spawn "C:\\windows\\$name.scr" /c
dialog=$E2E_PID
if e2e_wait_for 60 e2e_has_window TfrmConfig; then
  sleep 2
  shot settings.png
  xdotool key alt+F4
  e2e_wait_for 15 e2e_no_window TfrmConfig || kill $dialog 2>/dev/null
else
  echo "try: no settings dialog" >&2
fi
wait $dialog 2>/dev/null || true

step "done"
echo "ship this folder: out/try/package/ ($(ls "$out/package" | wc -l) files)"
echo "screenshots: $(cd "$out" && ls *.png | tr '\n' ' ')"
