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
# A test program passes only with gtest's closing report of no failures. A
# process cut short (the Wine client losing its server, say) may still exit
# with 0. The 32-bit loader runs under qemu, and such a process sometimes
# dies on its way out after all its tests have run and reported; its report
# judges it then.
if grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
  if [ "$bits" = 32 ] && [ "$status" != 0 ]; then
    echo "note: exit status $status after every test passed (32-bit process died at exit)"
    status=0
  fi
elif [ "$status" = 0 ]; then
  echo "note: exit status 0 without gtest's report that every test passed: counted as failed"
  status=1
fi
rm -f "$log"
# A display this script started for itself goes with it.
declare -F dorpane_stop_display >/dev/null && dorpane_stop_display
exit "$status"
