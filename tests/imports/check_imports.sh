#!/usr/bin/env bash
# Lists the DLLs each Windows program imports and fails on any that Windows
# does not ship itself (a static library missed at link time shows up here,
# even where Wine would quietly supply the DLL).
# Usage: check_imports.sh PROGRAM.exe...
set -u
# DLLs of every Windows since 7; compared case-insensitively.
allowed="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
comctl32.dll comdlg32.dll winmm.dll msvcrt.dll urlmon.dll shlwapi.dll version.dll
uxtheme.dll msacm32.dll mpr.dll"
objdump=""
for o in x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump objdump; do
  command -v "$o" >/dev/null && { objdump=$o; break; }
done
[ -n "$objdump" ] || { echo "no objdump for PE files"; exit 2; }
bad=0
for exe in "$@"; do
  [ -f "$exe" ] || { echo "missing: $exe"; bad=1; continue; }
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
  [ -n "$dlls" ] || { echo "$exe: no import table read"; bad=1; continue; }
  for d in $dlls; do
    lower=$(printf '%s' "$d" | tr 'A-Z' 'a-z')
    case " $(echo $allowed) " in
      *" $lower "*) ;;
      *) echo "$exe: imports $d, which Windows does not ship"; bad=1 ;;
    esac
  done
done
exit $bad
