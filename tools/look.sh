#!/usr/bin/env bash
# Looks at SVG files through the built 64-bit plug-in, as the host shows them.
#   tools/look.sh drawing.svg [more.svg ...]     a window (N next, W fit, T thumbnail)
#   tools/look.sh --shot out.png [--thumb 96x96 thumb.png] [--size WxH] drawing.svg
#                                                headless: writes PNG files and exits
# Needs ./build.sh (dist/dorpane.wlx64 and the host program) first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=$root/build/win64/tools/host/host.exe
plugin=$root/dist/dorpane.wlx64
for needed in "$host" "$plugin"; do
  [ -f "$needed" ] || { echo "missing $needed: run ./build.sh first" >&2; exit 1; }
done
# wine-env.sh is written for interactive shells: its last command's status
# (the wineserver already running) is not an error here.
set +e
# shellcheck source=/dev/null
source "$root/cmake/wine-env.sh" >/dev/null
set -e

# File arguments become Windows paths on Wine's Z: drive (the Linux root).
args=()
for arg in "$@"; do
  if [[ $arg == --* || $arg =~ ^[0-9]+x[0-9]+$ ]]; then
    args+=("$arg")
  else
    args+=("Z:$(realpath -m "$arg")")
  fi
done
status=0
/usr/lib/wine/wine64 "$host" --plugin "Z:$plugin" "${args[@]}" || status=$?
dorpane_stop_display
exit "$status"
