#!/usr/bin/env bash
# The main job end to end, each step driven as a user would (mouse and keys)
# on a private display and Wine prefix: makes an animated sample movie,
# packs it with glintrex-pack, installs it with its INSTALL.EXE through the
# wizard, starts the saver Windows now names in System.ini with /s and then
# /c, uninstalls it from its folder, and saves a screenshot of each step in
# out/demo/ with a one-page summary, out/demo/index.html.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export E2E_BIN=$root/build/win64/bin
native=$root/build/native/bin
out=$root/out/demo
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/uninstall_lib.sh"
rm -rf "$out"; mkdir -p "$out"
export E2E_PRIVATE_HOME=1
e2e_start
C=$WINEPREFIX/drive_c

steps=()    # "picture|what it shows", in order
shot() { import -window root "$out/$1"; steps+=("$1|$2"); echo "  screenshot $1: $2"; }
die() { echo "demo: $*" >&2; exit 1; }
say() { echo; echo "== $*"; }
# Screen position of a point of the wizard's 432 x 216 client area.
client_point() {
  local line l t r b frame
  line=$(e2e_windows TfrmInstall | head -1)
  IFS=, read -r l t r b <<<"$(cut -d'|' -f3 <<<"$line")"
  frame=$(( (r - l - 432) / 2 ))
  echo "$(( l + frame + $1 )) $(( b - frame - 216 + $2 ))"
}
click_client() { local x y; read -r x y <<<"$(client_point "$1" "$2")"; xdotool mousemove "$x" "$y" click 1; }
# Setup's message boxes have no owner: without a window manager they get the
# keyboard only when given it.
answer_box() {
  e2e_has_window '#32770' || return 1
  sleep 0.5
  shot "setup-box-$1.png" "a message box of setup on the way: $2"
  local box
  box=$(xdotool search --name '^Information$' | head -1)
  [ -n "$box" ] && xdotool windowfocus "$box"
  xdotool key Return
  e2e_wait_for 10 e2e_no_window '#32770'
}

say "1. the package, built with glintrex-pack"
"$native/e2e_movies" demo "$E2E_DIR/night.swf"
"$native/glintrex-pack" build --movie "$E2E_DIR/night.swf" --out "$E2E_DIR/pkg" --name "Night Sky" \
  --programs "$E2E_BIN" --banner-text "Press F12 to visit the Night Sky page" \
  --banner-color 20,30,80 --banner-text-color 255,220,120 --background movie --hide-cursor yes \
  --scale show-all --quality 3 --f12-address "http://example.com/night-sky"
"$native/glintrex-pack" check "$E2E_DIR/pkg" | tee "$out/package-check.txt"
cp -r "$E2E_DIR/pkg" "$C/setup"

say "2. install: INSTALL.EXE, the wizard driven with the mouse and keys"
e2e_spawn "$C/setup/INSTALL.EXE" QnbmxPoregze
setup=$E2E_PID
e2e_wait_for 60 e2e_has_window TfrmInstall || die "no wizard window"
sleep 1.5
shot install-welcome.png "the wizard's welcome page"
click_client 389 199    # Next
sleep 1.5
shot install-folder.png "the folder page with the proposed install folder"
xdotool key alt+n
# The package carries no movie control file, and setup says so once.
end=$(( $(date +%s) + 120 ))
until [ -f "$C/Program Files/Night Sky/Screen Saver/UNINSTALL.INI" ] && ! e2e_has_window '#32770'; do
  answer_box control "setup looks for the old movie control file, which the package does not carry" || sleep 1
  [ "$(date +%s)" -lt $end ] || die "no install after Next"
done
sleep 1.5
shot install-finish.png "the finish page after the install step"
xdotool key Return      # Finish
e2e_wait_for 60 e2e_no_window TfrmInstall || die "the wizard did not close"
wait $setup || true

say "3. the saver Windows now uses (System.ini SCRNSAVE.EXE), full screen with /s"
saver=$(tr -d '\r' <"$C/windows/system.ini" | sed -n 's/^SCRNSAVE\.EXE=//Ip' | head -1)
[ -n "$saver" ] || die "System.ini names no saver"
echo "  SCRNSAVE.EXE=$saver"
xdotool mousemove 0 400
e2e_spawn "$saver" /s
pid=$E2E_PID
e2e_wait_for 60 e2e_has_window TfrmFullScreen || die "the saver did not start"
sleep 2
shot fullscreen-1.png "the installed saver full screen: the movie under its banner"
sleep 1.5
shot fullscreen-2.png "a moment later: the movie plays on"
# The first move only records the position; the next one ends the saver.
xdotool mousemove 310 310; sleep 0.5; xdotool mousemove 400 400
e2e_wait_for 15 e2e_no_window TfrmFullScreen || { kill $pid 2>/dev/null; die "the saver did not end on a mouse move"; }
wait $pid 2>/dev/null || true
shot after-fullscreen.png "a mouse move ended it"

say "4. the settings dialog: /c"
e2e_spawn "$saver" /c
pid=$E2E_PID
e2e_wait_for 60 e2e_has_window TfrmConfig || die "no settings dialog"
sleep 2
shot settings.png "the Settings... dialog with the movie"
xdotool key alt+F4
e2e_wait_for 15 e2e_no_window TfrmConfig || kill $pid 2>/dev/null
wait $pid 2>/dev/null || true

say "5. uninstall: Uninstall.exe from the install folder"
dest="$C/Program Files/Night Sky/Screen Saver"
e2e_uninstall "$dest" yes "$out/uninstall" || die "the uninstaller did not end"
[ -f "$out/uninstall-question.png" ] && steps+=("uninstall-question.png|the uninstaller's question, answered Yes")
[ -f "$out/uninstall-box.png" ] && steps+=("uninstall-box.png|a message of the uninstaller over its progress window")
left=$(cd "$C" && { ls -d "Program Files/Night Sky" 2>/dev/null; ls windows/*.scr 2>/dev/null; } | tr '\n' ' ')
echo "  left behind: ${left:-nothing of the package}"
shot after-uninstall.png "the desktop after the uninstall"

say "6. summary"
{
  echo '<!doctype html><meta charset="utf-8"><title>Glintrex Saver demo</title>'
  echo '<style>body{font-family:sans-serif;max-width:1100px;margin:2em auto}img{max-width:100%;border:1px solid #888}</style>'
  echo '<h1>Glintrex Saver: a package from movie to uninstall</h1>'
  echo "<p>Run $(date -u '+%Y-%m-%d %H:%M UTC') under Wine on a private display. Saver named in System.ini: <code>$saver</code>."
  echo "Left behind after the uninstall: <code>${left:-nothing of the package}</code>.</p>"
  echo '<h2>glintrex-pack check</h2><pre>'; sed 's/&/\&amp;/g; s/</\&lt;/g' "$out/package-check.txt"; echo '</pre>'
  for s in "${steps[@]}"; do
    echo "<h2>${s#*|}</h2><img src=\"${s%%|*}\" alt=\"${s#*|}\">"
  done
} >"$out/index.html"
echo "demo: out/demo/index.html and $(ls "$out"/*.png | wc -l) screenshots"
