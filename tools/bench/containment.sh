#!/usr/bin/env bash
# Runs the attacks on the renderer's containment against the built
# dorpane.wlx64 beside the renderer's test build, whose hooks act out the
# killers and hangs (or the plug-in DLL given, with such a renderer beside
# it), under wine64, and prints their table (tools/bench/containment.cpp).
#
#   tools/bench/containment.sh [dll]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target containment dorpane_beside_test_renderers \
  dorpane_renderer_test >/dev/null
dll=${1:-build/win64/test-renderer/dorpane.wlx64}
work=$(mktemp -d)
set +e
# shellcheck source=/dev/null
source cmake/wine-env.sh >/dev/null
set -e
trap 'dorpane_stop_display; rm -rf "$work"' EXIT
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
status=0
# Output into a file: Wine's services keep inherited streams open.
/usr/lib/wine/wine64 build/win64/tools/bench/containment.exe "$(windows_path "$dll")" \
  "$(windows_path "$work")" >"$work/report.txt" 2>&1 || status=$?
tr -d '\r' <"$work/report.txt"
exit "$status"
