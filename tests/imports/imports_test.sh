#!/usr/bin/env bash
# Both programs (and the tools) of both builds import only DLLs of Windows itself; a program
# linked against zlib1.dll is caught.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/check_imports.sh
fail=0
for bin in "$WIN64_BIN" "$WIN32_BIN"; do
  progs=("$bin/saver.exe" "$bin/setup.exe")
  # The command-line tools, where the build made Windows ones.
  for t in glintrex-pack.exe swfrender.exe; do [ -f "$bin/$t" ] && progs+=("$bin/$t"); done
  if ! out=$("$check" "${progs[@]}" 2>&1); then
    echo "FAIL: $out"; fail=1
  else
    echo "ok: ${progs[*]} import only system DLLs"
  fi
done
# The checker itself: a probe linked against zlib's DLL must be refused.
probe=$WIN64_BIN/zlib_dll_probe.exe
out=$("$check" "$probe" 2>&1)
if [ $? -ne 0 ] && grep -qi "zlib1.dll" <<<"$out"; then
  echo "ok: a program importing zlib1.dll is refused"
else
  echo "FAIL: the probe linked with zlib1.dll passed the check: $out"; fail=1
fi
exit $fail
