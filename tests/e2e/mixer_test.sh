#!/usr/bin/env bash
# The saver's master-volume operations on Wine's real mixer, which exists
# only while a sound server runs; without one there is no device at all.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_start

probe() { timeout 60 "$WINE_LOADER" "$E2E_BIN/mixer_probe.exe" 2>/dev/null | tr -d '\r'; }
value() { echo "$1" | awk -v k="$2" '$1 == k { print $2 }'; }

# No sound server: no device, the volume reads 0 and setting it does nothing.
out=$(probe)
[ "$(value "$out" devices)" = 0 ] && [ "$(value "$out" initial)" = 0 ] && [ "$(value "$out" after-set)" = 0 ] &&
  e2e_pass "without a mixer device the volume reads 0 and stays untouched" || e2e_fail "no device: $out"
timeout 20 wineserver -k 2>/dev/null

# A private sound server with a null sink gives Wine a mixer device.
e2e_sound_server
pulse=$E2E_PULSE_PID
out=$(probe)
echo "$out"
[ "$(value "$out" devices)" -ge 1 ] 2>/dev/null && e2e_pass "the mixer has a device" || e2e_fail "no device: $out"
[ "$(value "$out" after-set)" = 12345 ] && [ "$(value "$out" after-second-set)" = 54321 ] &&
  e2e_pass "the master volume is set and read back" || e2e_fail "volume: $out"
[ "$(value "$out" mute-set)" = 1 ] && [ "$(value "$out" muted)" = 0 ] &&
  e2e_pass "setting the volume takes the line out of mute" || e2e_fail "mute: $out"
timeout 20 wineserver -k 2>/dev/null
kill $pulse 2>/dev/null; wait $pulse 2>/dev/null
e2e_finish
