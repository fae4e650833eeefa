#!/usr/bin/env bash
# The saver's sound under Wine through a private sound server with a null
# sink: a movie streaming a 440 Hz MP3 is heard at 440 Hz, falls silent
# soon after Esc, and stays silent with the package's sound off.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start
e2e_sound_server
PACK=${E2E_NATIVE_BIN:?}/glintrex-pack
SAVER='C:\windows\Glintrex.scr'
cp "$E2E_BIN/saver.exe" "$WINEPREFIX/drive_c/windows/Glintrex.scr"
"$E2E_NATIVE_BIN/e2e_movies" tone "$here/../swf/sound/sine440_long.mp3" "$E2E_DIR/tone.swf" || e2e_fail "no tone movie"

pack() {
  rm -rf "$E2E_DIR/pkg"
  "$PACK" build --movie "$E2E_DIR/tone.swf" --out "$E2E_DIR/pkg" --name Glintrex --no-programs --hide-cursor no \
    --sound "$1" >/dev/null || e2e_fail "glintrex-pack build --sound $1"
  e2e_install_package "$E2E_DIR/pkg" pkg Glintrex.ini
}
covered() { [ "$(e2e_pixel 512 600)" = "0,128,0" ]; }
# Plays the package while the sink's monitor is recorded; Esc after 3 s.
# Leaves the recording in $1 and the seconds from its start to Esc in ESC_AT.
play_and_record() {
  xdotool mousemove 0 400
  e2e_spawn "$SAVER" /s
  local saver=$E2E_PID
  e2e_wait_for 30 covered || { e2e_fail "the saver did not start"; kill $saver; return 1; }
  parec -d glintrex.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=10 >"$1" &
  local rec=$! t0
  # The recorder may take a while to connect under load: time runs from its
  # first bytes, not from its start.
  e2e_wait_for 15 test -s "$1" || { e2e_fail "the recorder did not start"; kill $rec $saver; return 1; }
  # Back-date the clock by what the file already holds (16-bit mono).
  t0=$(awk -v n="$(date +%s.%N)" -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.3f", n - b / 88200 }')
  sleep 3
  ESC_AT=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
  xdotool key Escape
  sleep 1.5
  kill $rec; wait $rec 2>/dev/null
  e2e_wait_for 15 e2e_no_window TfrmFullScreen || { e2e_fail "Esc did not end the saver"; kill $saver; }
  wait $saver 2>/dev/null
  true
}
# Prints: the main frequency of [1.0 s, 2.5 s), the peak there, the
# seconds after `esc` at which the last sound was recorded (negative: none
# after), and the seconds recorded after `esc`.
analyse() {
  python3 - "$1" "$2" <<'PY'
import math, struct, sys
raw = open(sys.argv[1], "rb").read()
esc = float(sys.argv[2])
s = struct.unpack("<%dh" % (len(raw) // 2), raw[: len(raw) // 2 * 2])
rate = 44100
part = s[rate : int(rate * 2.5)]
peak = max((abs(v) for v in part), default=0)
x = [sum(part[i : i + 4]) / 4 for i in range(0, len(part) - 3, 4)]  # 11025 Hz
r = rate / 4
def power(f):
    k = 2 * math.cos(2 * math.pi * f / r)
    a = b = 0.0
    for v in x:
        a, b = v + k * a - b, a
    return a * a + b * b - k * a * b
best = max(range(100, 2000, 5), key=power) if peak else 0
if best:
    best = max((best + d / 2 for d in range(-20, 21)), key=power)
loud = [i for i, v in enumerate(s) if abs(v) > 300]
last = loud[-1] / rate - esc if loud else -esc
print("%.1f %d %.3f %.3f" % (best, peak, last, len(s) / rate - esc))
PY
}

pack system
if play_and_record "$E2E_DIR/on.raw"; then
  read -r freq peak last after <<<"$(analyse "$E2E_DIR/on.raw" "$ESC_AT")"
  echo "heard: main frequency $freq Hz, peak $peak, last sound ${last}s after Esc, recorded ${after}s after Esc"
  awk -v f="$freq" 'BEGIN { exit !(f >= 431.2 && f <= 448.8) }' && e2e_pass "the stream plays at 440 Hz ($freq)" ||
    e2e_fail "main frequency $freq Hz (peak $peak)"
  # Only a recording that goes on well past Esc can show the silence.
  awk -v t="$last" -v a="$after" 'BEGIN { exit !(t <= 0.2 && a >= 1.0) }' &&
    e2e_pass "silent within 200 ms of Esc ($last s)" || e2e_fail "sound ${last}s after Esc, ${after}s recorded after it"
fi

pack silent
if play_and_record "$E2E_DIR/off.raw"; then
  read -r freq peak last after <<<"$(analyse "$E2E_DIR/off.raw" "$ESC_AT")"
  [ "$peak" -le 300 ] && e2e_pass "with the sound off the recording is silent" || e2e_fail "sound off: peak $peak at $freq Hz"
fi

kill $E2E_PULSE_PID 2>/dev/null; wait $E2E_PULSE_PID 2>/dev/null
e2e_finish
