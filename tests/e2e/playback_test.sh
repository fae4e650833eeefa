#!/usr/bin/env bash
# Movies named by a web address under Wine: the saver fetches them on a
# worker thread, so it still ends by a key while a slow server stalls; a
# served movie plays; a failed fetch leaves the package's background.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start
PACK=${E2E_NATIVE_BIN:?}/glintrex-pack
MOVIES=$E2E_NATIVE_BIN/e2e_movies
SAVER='C:\windows\Glintrex.scr'
cp "$E2E_BIN/saver.exe" "$WINEPREFIX/drive_c/windows/Glintrex.scr"

"$MOVIES" plain 2040C0 "$E2E_DIR/blue.swf"
mkdir -p "$E2E_DIR/www"
cp "$E2E_DIR/blue.swf" "$E2E_DIR/www/blue.swf"

# A local server: /slow/... answers only after a minute, /blue.swf at once,
# anything else 404. Each request is logged.
cat >"$E2E_DIR/server.py" <<'PY'
import http.server, sys, time
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + "\n")
        if self.path.startswith("/slow/"):
            time.sleep(60)
        return super().do_GET()
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
PY
PORT=$((20000 + RANDOM % 20000))
(cd "$E2E_DIR/www" && exec python3 "$E2E_DIR/server.py" "$PORT" "$E2E_DIR/requests.log") &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null; e2e_cleanup' EXIT
sleep 0.5

# package ADDRESS: a package whose movie is only the address (no Movie.swf)
# on a dark red background.
package() {
  rm -rf "$E2E_DIR/pkg"
  "$PACK" build --movie "$E2E_DIR/blue.swf" --out "$E2E_DIR/pkg" --name Glintrex --no-programs --hide-cursor no \
    --scale exact-fit --background 128,0,0 >/dev/null || e2e_fail "glintrex-pack build"
  rm -f "$E2E_DIR/pkg/Movie.swf"
  python3 - "$E2E_DIR/pkg/Data.dat" "$1" <<'PY'
import sys
path, address = sys.argv[1], sys.argv[2]
lines = open(path, newline="").read().split("\r\n")
lines += [""] * (50 - len(lines))
lines[27] = address
open(path, "w", newline="").write("\r\n".join(lines))
PY
  e2e_install_package "$E2E_DIR/pkg" pkg Glintrex.ini
  : >"$E2E_DIR/requests.log"
}

start() {
  xdotool mousemove 0 400
  e2e_spawn "$SAVER" /s
  SAVER_PID=$E2E_PID
  e2e_wait_for 30 e2e_has_window TfrmFullScreen && sleep 1
}
ended() { e2e_wait_for "${1:-15}" e2e_no_window TfrmFullScreen && { wait $SAVER_PID 2>/dev/null; true; }; }
stop() { kill $SAVER_PID 2>/dev/null; wait $SAVER_PID 2>/dev/null; }

# --- a stalled download: the saver still ends by Esc, long before the server answers
package "http://127.0.0.1:$PORT/slow/blue.swf"
if start; then
  e2e_wait_for 10 grep -q '^/slow/' "$E2E_DIR/requests.log" && e2e_pass "the saver asked the stalling server" ||
    e2e_fail "no request reached the server"
  e2e_screenshot "$E2E_DIR/stalled.png"
  began=$(date +%s)
  xdotool key Escape
  if ended 10; then
    e2e_pass "Esc ended the saver while the download stalled ($(($(date +%s) - began)) s)"
  else
    e2e_fail "the saver did not end by Esc during a stalled download"; stop
  fi
else
  e2e_fail "the saver did not start with a web movie"; stop
fi

# --- a served movie plays
package "http://127.0.0.1:$PORT/blue.swf"
if start; then
  e2e_wait_for 15 eval '[ "$(e2e_pixel 512 400)" = "32,64,192" ]' && e2e_pass "the downloaded movie plays" ||
    e2e_fail "downloaded movie not shown: pixel $(e2e_pixel 512 400)"
  xdotool key Escape
  ended 10 || { e2e_fail "the saver did not end"; stop; }
else
  e2e_fail "the saver did not start"; stop
fi

# --- a failed download leaves the background
package "http://127.0.0.1:$PORT/missing.swf"
if start; then
  e2e_wait_for 10 grep -q '^/missing.swf' "$E2E_DIR/requests.log" || e2e_fail "no request for the missing movie"
  sleep 1
  px=$(e2e_pixel 512 400)
  [ "$px" = "128,0,0" ] && e2e_pass "a failed download leaves the background ($px)" ||
    e2e_fail "after a failed download the screen shows $px"
  xdotool key Escape
  ended 10 || { e2e_fail "the saver did not end"; stop; }
else
  e2e_fail "the saver did not start"; stop
fi

e2e_finish
