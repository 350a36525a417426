#!/usr/bin/env bash
# Runs a Windows test program with the Wine prefix's display at DPI dots per
# inch, and puts it back to 96 afterwards, also when the program fails:
#   run_at_dpi.sh DPI 64|32 program.exe [args]
# Wine reads the display's DPI (HKCU\Control Panel\Desktop, LogPixels) when a
# process starts, so every other program of a test run must not start while
# this one does: CTest runs it alone (RUN_SERIAL), and test.sh runs these
# after the other groups.
set -uo pipefail
dpi=$1
bits=$2
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
  # shellcheck source=/dev/null
  source "$root/cmake/wine-env.sh"
fi
set_dpi() {
  /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$1" /f >/dev/null 2>&1
}
finish() {
  set_dpi 96
  if declare -F dorpane_stop_display >/dev/null; then dorpane_stop_display; fi
}
trap finish EXIT
set_dpi "$dpi" || { echo "run_at_dpi.sh: cannot set the display to $dpi DPI"; exit 1; }
DORPANE_TEST_DPI=$dpi "$root/cmake/wine-run.sh" "$bits" "$@"
