#!/usr/bin/env bash
# The processor time an idle renderer uses over 10 s, as a share of one core:
# renderer_idle.exe draws one thumbnail through the built plug-in and keeps
# it loaded; the renderer's time is read from Linux's own account of its
# threads (/proc/PID/task/*/schedstat, nanoseconds on a processor), since
# Wine reports no processor time for another process. The plug-in and its
# renderer are copied into a folder of their own first, so that the renderer
# is told from every other one on the machine by its path.
#   tools/bench/renderer_idle.sh [folder with dorpane.wlx64 and dorpane-render64.exe]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
from=${1:-$root/build/win64/plugin}
cd "$root"
cmake --build --preset win64 --target renderer_idle >/dev/null
source cmake/wine-env.sh >/dev/null
folder=$(mktemp -d)
tool=
finish() {
  [ -z "$tool" ] || kill "$tool" 2>/dev/null || true
  rm -rf "$folder"
  dorpane_stop_display
}
trap finish EXIT
cp "$from/dorpane.wlx64" "$from/dorpane-render64.exe" "$folder/"
log=$folder/tool.log
/usr/lib/wine/wine64 build/win64/tools/bench/renderer_idle.exe "Z:$folder/dorpane.wlx64" 14 \
  >"$log" 2>&1 &
tool=$!
for _ in $(seq 300); do grep -q drawn "$log" 2>/dev/null && break; sleep 0.1; done
grep -q drawn "$log" || { cat "$log"; echo "no thumbnail drawn" >&2; exit 1; }
program="Z:${folder//\//\\}\\dorpane-render64.exe"
renderer=
for process in /proc/[0-9]*; do
  if { tr '\0' ' ' <"$process/cmdline"; } 2>/dev/null | grep -qF "$program"; then
    renderer=${process#/proc/}
  fi
done
[ -n "$renderer" ] || { echo "no renderer found" >&2; exit 1; }
on_processor() {
  cat /proc/"$renderer"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'
}
# The answer's spin ends within milliseconds.
sleep 1
before=$(on_processor)
sleep 10
after=$(on_processor)
awk -v ns=$((after - before)) 'BEGIN {
  printf "idle renderer: %.3f %% of a core over 10 s (%.2f ms on a processor)\n", ns / 1e8, ns / 1e6 }'
