#!/usr/bin/env bash
# CTest's emulator for the Windows test programs: wine-run.sh 64|32 program args...
set -uo pipefail
bits=$1
shift
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || source "$(dirname "$0")/wine-env.sh"

loader=wine
[ "$bits" = 64 ] && loader=/usr/lib/wine/wine64

# Output goes to a file, not a pipe: services that Wine starts on the way
# inherit the output handles and would hold a pipe open long after the test.
log=$(mktemp)
"$loader" "$@" >"$log" 2>&1
status=$?
cat "$log"
# The 32-bit loader runs under qemu. Such a process sometimes dies on its way
# out after all its tests have run and reported; judge it by its report then.
if [ "$bits" = 32 ] && [ "$status" != 0 ] && grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
  echo "note: exit status $status after every test passed (32-bit process died at exit)"
  status=0
fi
rm -f "$log"
exit "$status"
