#!/usr/bin/env bash
# Starts the saver full screen under Wine on a private display and saves a
# screenshot to out/demo/, then ends it with a key press.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export E2E_BIN=$root/build/win64/bin
source "$root/tests/e2e/lib.sh"
mkdir -p "$root/out/demo"
e2e_start
e2e_spawn "$E2E_BIN/saver.exe" /s
saver=$E2E_PID
e2e_wait_for 30 e2e_has_window TfrmFullScreen || { echo "the saver did not start"; exit 1; }
sleep 1
e2e_screenshot "$root/out/demo/fullscreen.png"
xdotool mousemove 400 300 key Escape
e2e_wait_for 10 e2e_no_window TfrmFullScreen || kill $saver
wait $saver 2>/dev/null || true
echo "demo: screenshot in out/demo/fullscreen.png"
