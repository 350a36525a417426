#!/usr/bin/env bash
# Looks at SVG files through the built 64-bit plug-in, as the host shows them.
#   tools/look.sh drawing.svg [more.svg ...]     a window (N next, W fit, T thumbnail)
#   tools/look.sh --shot out.png [--thumb 96x96 thumb.png] [--size WxH] [--keys B] drawing.svg
#                                                headless: writes PNG files and exits;
#                                                --keys presses keys in the viewer first
# Needs ./build.sh (dist/dorpane.wlx64 and the host program) first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=$root/build/win64/tools/host/host.exe
plugin=$root/dist/dorpane.wlx64
for needed in "$host" "$plugin"; do
  [ -f "$needed" ] || { echo "missing $needed: run ./build.sh first" >&2; exit 1; }
done
# shellcheck source=/dev/null
source "$root/cmake/wine-env.sh" >/dev/null

# File arguments become Windows paths on Wine's Z: drive (the Linux root).
args=()
previous=
for arg in "$@"; do
  if [[ $arg == --* || $arg =~ ^[0-9]+x[0-9]+$ || $previous == --keys ]]; then
    args+=("$arg")
  else
    args+=("Z:$(realpath -m "$arg")")
  fi
  previous=$arg
done
status=0
/usr/lib/wine/wine64 "$host" --plugin "Z:$plugin" "${args[@]}" || status=$?
dorpane_stop_display
exit "$status"
