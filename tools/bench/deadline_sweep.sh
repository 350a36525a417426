#!/usr/bin/env bash
# Asks the built dorpane.wlx64 (renderer beside it) under wine64 for a
# 256 x 256 thumbnail of every file in the given folders (default: the
# corpus), the hostile set and the scaling families, in one host process
# with the default thumbnail deadline (tools/bench/deadline_sweep.cpp), and
# prints the counts, the call times against the deadline and the renderers
# that ended.
#
#   tools/bench/deadline_sweep.sh [folder...]
set -euo pipefail
cd "$(dirname "$0")/../.."
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(../shared/corpus)
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target deadline_sweep dorpane dorpane_renderer
work=$(mktemp -d)
set +e
# The Wine processes that outlive the program (the persistent wineserver,
# its services) keep the output and error streams they inherit open, so a
# reader of this script's output would wait for them: they get none, and the
# program writes both into a file.
# shellcheck source=/dev/null
source cmake/wine-env.sh >/dev/null
set -e
trap 'dorpane_stop_display; rm -rf "$work"' EXIT
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
args=()
for folder in "${folders[@]}"; do args+=("$(windows_path "$folder")"); done
status=0
/usr/lib/wine/wine64 build/win64/tools/bench/deadline_sweep.exe \
  "$(windows_path build/win64/plugin/dorpane.wlx64)" "$(windows_path "$work")" "${args[@]}" \
  >"$work/report.txt" 2>&1 || status=$?
tr -d '\r' <"$work/report.txt"
exit "$status"
