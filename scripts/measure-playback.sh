#!/usr/bin/env bash
# Measures the saver under Wine on private displays:
#  - CPU seconds of the saver process per second of playback of the demo
#    movie (make demo's), at 1024 x 768 and 1920 x 1080;
#  - frames shown per second over 60 s: two runs of the demo that end
#    themselves (CLOSE TRUE) at main-timeline frames 120 and 1560, after a
#    first run not counted; the difference of their run times holds 1440
#    frames;
#  - /s to the first drawn frame of a 1 MB movie, against the small demo.
# Usage: scripts/measure-playback.sh [CPU_SECONDS [cpu|rate|start ...]]  (needs make win64 native)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export E2E_BIN=$root/build/win64/bin E2E_NATIVE_BIN=$root/build/native/bin
SECONDS_CPU=${1:-30}
TICK=$(getconf CLK_TCK)

# Sets up a prefix and display of the given size and a package of MOVIE.
setup() {
  source "$root/tests/e2e/lib.sh"
  e2e_start "$1" "$2"
  cp "$E2E_BIN/saver.exe" "$WINEPREFIX/drive_c/windows/Glintrex.scr"
}
pack() {
  rm -rf "$E2E_DIR/pkg"
  "$E2E_NATIVE_BIN/glintrex-pack" build --movie "$1" --out "$E2E_DIR/pkg" --name Glintrex --no-programs \
    --hide-cursor yes --scale show-all --quality 3 >/dev/null
  e2e_install_package "$E2E_DIR/pkg" pkg Glintrex.ini
}
saver_pid() { pgrep -f 'Glintrex.scr' | head -1; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

cpu_at() {  # W H
  (
    setup "$1" "$2"
    "$E2E_NATIVE_BIN/e2e_movies" demo "$E2E_DIR/demo.swf"
    pack "$E2E_DIR/demo.swf"
    xdotool mousemove 0 300
    e2e_spawn 'C:\windows\Glintrex.scr' /s
    e2e_wait_for 30 e2e_has_window TfrmFullScreen
    sleep 3
    pid=$(saver_pid)
    a=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
    sleep "$SECONDS_CPU"
    b=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
    echo "cpu ${1}x${2}: $(echo "($b - $a) / $TICK / ($t1 - $t0)" | bc -l | cut -c1-6) s per s of playback"
    kill "$E2E_PID" 2>/dev/null || true
  )
}

frame_rate() {
  (
    setup 1024 768
    run_to() {  # frames: prints seconds from start to end
      "$E2E_NATIVE_BIN/e2e_movies" demo "$E2E_DIR/demo.swf" "$1"
      pack "$E2E_DIR/demo.swf"
      xdotool mousemove 0 300
      local t0 t1
      t0=$(date +%s.%N)
      timeout 200 "$WINE_LOADER" 'C:\windows\Glintrex.scr' /s >/dev/null 2>&1
      t1=$(date +%s.%N)
      echo "$t1 - $t0" | bc -l
    }
    run_to 24 >/dev/null  # the prefix's first program start is slower: not counted
    short=$(run_to 120)
    long=$(run_to 1560)
    echo "frames shown: 1440 in $(echo "$long - $short" | bc -l | cut -c1-6) s: $(echo "1440 / ($long - $short)" | bc -l | cut -c1-6) per s (movie: 24)"
  )
}

first_frame() {
  (
    setup 1024 768
    "$E2E_NATIVE_BIN/e2e_movies" demo "$E2E_DIR/small.swf"
    "$E2E_NATIVE_BIN/e2e_movies" big "$E2E_DIR/big.swf"
    for m in small small big; do  # the first start in a prefix is slower: the first is not counted
      pack "$E2E_DIR/$m.swf"
      xdotool mousemove 0 300
      t0=$(date +%s.%N)
      e2e_spawn 'C:\windows\Glintrex.scr' /s
      # The sky's centre is drawn blue; before that the screen is black.
      until px=$(e2e_pixel 512 384) && [ "$px" != "0,0,0" ] && [ "$px" != "255,255,255" ]; do sleep 0.02; done
      t1=$(date +%s.%N)
      [ -n "${warm:-}" ] && echo "/s to first frame, $m movie ($(stat -c %s "$E2E_DIR/$m.swf") bytes): $(echo "$t1 - $t0" | bc -l | cut -c1-5) s"
      warm=1
      sleep 1
      xdotool key Escape
      wait "$E2E_PID" 2>/dev/null || true
    done
  )
}

# Usage: measure-playback.sh [CPU_SECONDS [PART...]], parts: cpu rate start
shift || true
parts=${*:-cpu rate start}
for part in $parts; do
  case $part in
    cpu) cpu_at 1024 768; cpu_at 1920 1080 ;;
    rate) frame_rate ;;
    start) first_frame ;;
  esac
done
