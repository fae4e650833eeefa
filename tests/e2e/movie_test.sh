#!/usr/bin/env bash
# The movie control under Wine: moviehost.exe plays a generated movie on a
# 640 x 480 form at (0, 0); the screen shows its last frame, its commands
# reach the form, a file that is no movie leaves the background, Esc closes.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
E2E_NATIVE_BIN=${E2E_NATIVE_BIN:?E2E_NATIVE_BIN must name the native bin folder}
HOST=$E2E_BIN/moviehost.exe
[ -f "$HOST" ] || { echo "missing $HOST"; exit 1; }
e2e_start

movies=$E2E_DIR/movies
mkdir -p "$movies"
"$E2E_NATIVE_BIN/e2e_movies" move "$movies/move.swf" || { echo "e2e_movies failed"; exit 1; }
printf 'This is a text file, not a movie.\n' >"$movies/bad.swf"

# check_pixels NAME x,y=r,g,b ...
check_pixels() {
  local name=$1 spec xy got bad=
  shift
  for spec in "$@"; do
    xy=${spec%%=*}
    got=$(e2e_pixel "${xy%,*}" "${xy#*,}")
    [ "$got" = "${spec#*=}" ] || bad="$bad $xy:$got(want ${spec#*=})"
  done
  [ -z "$bad" ] && e2e_pass "$name" || e2e_fail "$name:$bad"
}

# run_host OUT ARGS...: starts the host, waits for the load line in OUT.
run_host() {
  local out=$1
  shift
  rm -f "$out"
  e2e_spawn "$HOST" "$@"
  HOST_PID=$E2E_PID
  e2e_wait_for 30 grep -q '^#' "$out" 2>/dev/null
}

# Closes the host with Esc and checks that it ended with exit code 0.
close_host() {
  local name=$1
  xdotool key Escape
  if e2e_wait_for 10 e2e_no_window TMovieHost; then
    wait "$HOST_PID"; local rc=$?
    [ "$rc" = 0 ] && e2e_pass "$name: Esc closes the host, exit code 0" || e2e_fail "$name: exit code $rc"
  else
    e2e_fail "$name: Esc did not close the host"
    kill "$HOST_PID" 2>/dev/null; wait "$HOST_PID" 2>/dev/null
  fi
}

red=255,0,0 blue=0,0,255 green=0,255,0

# Show all (the stage is scaled 2x to fill 640 x 480): the box plays from
# (40, 40) to (360, 240) + 200 x 160; both commands arrive in order.
out=$E2E_DIR/show-all.txt
run_host "$out" "$(e2e_winpath "$movies/move.swf")" "$(e2e_winpath "$out")"
[ "$(head -1 "$out" 2>/dev/null | tr -d '\r')" = "#loaded|12" ] && e2e_pass "movie loads at 12 fps" ||
  e2e_fail "load line: $(cat "$out" 2>/dev/null)"
if e2e_wait_for 20 grep -q '^arrived' "$out"; then
  lines=$(tr -d '\r' <"$out" | tr '\n' ';')
  [ "$lines" = "#loaded|12;started|1;arrived|frame 6;" ] && e2e_pass "movie commands reach the form in order" ||
    e2e_fail "commands: $lines"
else
  e2e_fail "the movie's last frame sent no command: $(cat "$out" 2>/dev/null)"
fi
sleep 1
e2e_screenshot "$E2E_DIR/movie-show-all.png"
check_pixels "show all: the box at its last place, blue around it" \
  460,320=$red 362,242=$red 557,397=$red 140,120=$blue 10,10=$blue 630,470=$blue 460,235=$blue
# A click gives the movie the keyboard; the form still sees Esc first.
xdotool mousemove 100 400 click 1
close_host "show all"

# No scale on a green background: the 320 x 240 stage sits in the middle.
out=$E2E_DIR/no-scale.txt
run_host "$out" "$(e2e_winpath "$movies/move.swf")" "$(e2e_winpath "$out")" 3 0x00FF00
e2e_wait_for 20 grep -q '^arrived' "$out" || e2e_fail "no scale: no command from the last frame"
sleep 1
e2e_screenshot "$E2E_DIR/movie-no-scale.png"
check_pixels "no scale with a background colour" \
  390,280=$red 341,241=$red 438,318=$red 460,360=$green 10,10=$green 320,200=$green
close_host "no scale"

# Not a movie: the reason is recorded, the background shows, the host lives on.
out=$E2E_DIR/bad.txt
run_host "$out" "$(e2e_winpath "$movies/bad.swf")" "$(e2e_winpath "$out")" 0 0x00FF00
grep -q '^#error|.' "$out" && e2e_pass "a file that is no movie: $(head -1 "$out" | tr -d '\r')" ||
  e2e_fail "bad movie: $(cat "$out" 2>/dev/null)"
sleep 1
e2e_screenshot "$E2E_DIR/movie-bad.png"
check_pixels "no movie leaves the background" 320,240=$green 10,10=$green 630,470=$green
kill -0 "$HOST_PID" 2>/dev/null && e2e_pass "the host runs on without a movie" || e2e_fail "host ended"
close_host "no movie"

e2e_finish
