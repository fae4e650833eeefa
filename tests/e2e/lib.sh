# Shared harness of the end-to-end tests: a private Xvfb display, a private
# 64-bit Wine prefix, hard timeouts, and cleanup of every process on exit.
# Usage: source lib.sh; e2e_start; ... ; (cleanup runs on exit)
set -u

E2E_BIN=${E2E_BIN:?E2E_BIN must name the win64 bin folder}
WINE_LOADER=${WINE_LOADER:-/usr/lib/wine/wine64}
E2E_FAILURES=0

e2e_fail() { echo "FAIL: $*"; E2E_FAILURES=$((E2E_FAILURES + 1)); }
e2e_pass() { echo "ok: $*"; }

e2e_cleanup() {
  [ -n "${WINEPREFIX:-}" ] && WINEPREFIX=$WINEPREFIX timeout 20 wineserver -k >/dev/null 2>&1
  [ -n "${E2E_XVFB_PID:-}" ] && kill "$E2E_XVFB_PID" 2>/dev/null
  [ -n "${E2E_DIR:-}" ] && rm -rf "$E2E_DIR"
}

# Starts Xvfb on a free display and makes a fresh prefix. Width and height optional.
e2e_start() {
  local w=${1:-1024} h=${2:-768}
  # Wine stores Windows file names in the Unix locale's character set: only a
  # UTF-8 locale keeps names beyond ASCII, as Windows itself does.
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  E2E_DIR=$(mktemp -d /tmp/glintrex-e2e.XXXXXX)
  trap e2e_cleanup EXIT
  local d
  for d in $(seq 101 199); do
    [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] && continue
    Xvfb :$d -screen 0 ${w}x${h}x24 -nolisten tcp -wr >"$E2E_DIR/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    sleep 0.5
    if kill -0 "$E2E_XVFB_PID" 2>/dev/null; then export DISPLAY=:$d; break; fi
    E2E_XVFB_PID=
  done
  [ -n "${E2E_XVFB_PID:-}" ] || { echo "no free X display"; exit 1; }
  # E2E_PRIVATE_HOME: the prefix's desktop and user folders live under the test folder, not the caller's home.
  if [ -n "${E2E_PRIVATE_HOME:-}" ]; then export HOME=$E2E_DIR/home; mkdir -p "$HOME/Desktop"; fi
  export WINEARCH=win64 WINEPREFIX=$E2E_DIR/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  timeout 180 "$WINE_LOADER" wineboot --init >"$E2E_DIR/wineboot.log" 2>&1 || { echo "wineboot failed"; exit 1; }
  timeout 60 wineserver -w 2>/dev/null
  e2e_check_imports
}

# Wine supplies DLLs that no Windows ships (zlib1.dll among them) and cannot
# be kept from doing so: its own user32.dll imports zlib1, so disabling that
# DLL for a program stops every program. Instead no test runs a program that
# imports a DLL outside the system's.
e2e_check_imports() {
  local here progs=() f
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  for f in "$E2E_BIN"/*.exe; do
    case "$(basename "$f")" in zlib_dll_probe.exe) ;; *) progs+=("$f") ;; esac
  done
  bash "$here/../imports/check_imports.sh" "${progs[@]}" || { echo "FAIL: non-system DLL imports"; exit 1; }
}

# Starts a private sound server with a null sink (Wine has a mixer only while
# one runs); its pid goes to E2E_PULSE_PID.
e2e_sound_server() {
  export XDG_RUNTIME_DIR=$E2E_DIR/pulse HOME=$E2E_DIR/home
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --disable-shm \
    -L "module-null-sink sink_name=glintrex" -L "module-native-protocol-unix auth-anonymous=1" \
    >"$E2E_DIR/pulse.log" 2>&1 &
  E2E_PULSE_PID=$!
  e2e_wait_for 20 test -S "$XDG_RUNTIME_DIR/pulse/native" || e2e_fail "no sound server"
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
}

# Runs a Windows program to its end within a timeout (seconds); prints its exit code.
e2e_run() {
  local t=$1; shift
  timeout "$t" "$WINE_LOADER" "$@" >"$E2E_DIR/last.out" 2>&1
  echo $?
}

# Starts a Windows program in the background; its pid goes to E2E_PID.
e2e_spawn() {
  "$WINE_LOADER" "$@" >"$E2E_DIR/spawn.$$.out" 2>&1 &
  E2E_PID=$!
}

# Waits up to $1 seconds for a command to succeed.
e2e_wait_for() {
  local t=$1; shift
  local end=$(( $(date +%s) + t ))
  while [ "$(date +%s)" -lt "$end" ]; do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# Visible top-level windows of a class, one line each.
e2e_windows() { timeout 30 "$WINE_LOADER" "$E2E_BIN/wininfo.exe" "$@" 2>/dev/null | tr -d '\r'; }
e2e_has_window() { [ -n "$(e2e_windows "$1")" ]; }
e2e_no_window() { [ -z "$(e2e_windows "$1")" ]; }

# Windows path of a file under the test folder.
e2e_winpath() { echo "Z:${1//\//\\}"; }

# Screenshots are also kept in E2E_ARTIFACTS for a look after the run.
e2e_screenshot() {
  import -window root "$1"
  if [ -n "${E2E_ARTIFACTS:-}" ]; then mkdir -p "$E2E_ARTIFACTS" && cp "$1" "$E2E_ARTIFACTS/"; fi
}

# RGB of one screen pixel as "r,g,b".
e2e_pixel() {
  local f=$E2E_DIR/pixel.png
  import -window root -crop 1x1+$1+$2 +repage "$f" 2>/dev/null
  convert "$f" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

e2e_finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then echo "$E2E_FAILURES check(s) failed"; exit 1; fi
  echo "all checks passed"
}

# A one-frame movie of a plain colour (RRGGBB), width x height pixels.
e2e_plain_swf() {
  python3 - "$1" "$2" "$3" "$4" <<'PY'
import struct, sys
out, rgb, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
def rect(xmax, ymax):
    nbits, bits = 16, ""
    for v in (0, xmax * 20, 0, ymax * 20):
        bits += format(v & 0xFFFF, "016b")
    bits = format(nbits, "05b") + bits
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
def tag(code, body):
    return struct.pack("<H", (code << 6) | len(body)) + body
body = rect(w, h) + struct.pack("<HH", 12 << 8, 1)
body += tag(9, bytes.fromhex(rgb)) + tag(1, b"") + tag(0, b"")
data = b"FWS" + bytes([6]) + struct.pack("<I", 8 + len(body)) + body
open(out, "wb").write(data)
PY
}

# Makes the saver find a package: copies the folder into the prefix as
# C:\<name> and writes <ini> (the program's name less ".exe"/".scr", plus
# ".ini") in the Windows folder with its Path.
e2e_install_package() {
  local pkg=$1 name=$2 ini=$3
  rm -rf "$WINEPREFIX/drive_c/$name"
  cp -r "$pkg" "$WINEPREFIX/drive_c/$name"
  printf '[Data]\r\nPath=C:\\%s\\\r\n' "$name" >"$WINEPREFIX/drive_c/windows/$ini"
}
