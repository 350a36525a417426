#!/usr/bin/env bash
# Builds and runs both benchmarks and regenerates docs/performance.md and
# docs/performance.png from their samples:
#   - composite_bench (native): the pass from premultiplied pixels to BGR
#     rows, each form, against memcpy, on random pixels and on a drawing;
#   - plugin_bench (win64 under wine64): the built dorpane.wlx64 through its
#     exports, drawing in its renderer, against lunasvg alone and the platform
#     floor (with the DIB written) at 256 x 256 and 1920 x 1920 over the
#     corpus, with a pixel comparison of every file; a folder of the corpus's
#     smallest drawings as thumbnails from one host thread and four, against
#     the same drawn in process; the renderer's cold and warm start and its
#     memory; zoom steps and opening in a viewer; the peak working set of one
#     8192 x 8192 render;
#   - renderer_idle.sh: the processor time of an idle renderer over 10 s;
#   - platform_costs: the Windows calls of a request, each on its own.
# Environment: CORPUS (default ../shared/corpus from the project root),
# DRAWING (the pass's drawing, also the renderer's typical render),
# MEMORY_FILE, REPETITIONS (default 15 for the pass), PLUGIN_REPETITIONS
# (default 3 per file for the plug-in), STARTS (default 5 fresh processes for
# the cold start), FOLDER_FILES (default 1000), FOLDER_ROUNDS (default 5).
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus=${CORPUS:-../shared/corpus}
# A drawing without filters: the library alone draws it at 8192 x 8192
# within what one render of filters may cost.
drawing=${DRAWING:-$corpus/realworld/oxygen-icons/document-sign.svg}
memory_file=${MEMORY_FILE:-$corpus/resvg/tests/shapes/rect/ry-attribute-clamping.svg}
[ -d "$corpus" ] || { echo "no corpus at $corpus (set CORPUS)" >&2; exit 1; }
out=build/bench
mkdir -p "$out" docs

cmake --preset native >/dev/null
cmake --build --preset native --target composite_bench
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target plugin_bench platform_costs dorpane dorpane_renderer

echo "the pass..."
build/native/tools/bench/composite_bench "$drawing" --benchmark_repetitions="${REPETITIONS:-15}" \
  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
  --benchmark_out="$out/composite.json" --benchmark_out_format=json

# shellcheck source=/dev/null
source cmake/wine-env.sh
trap dorpane_stop_display EXIT
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
bench=build/win64/tools/bench/plugin_bench.exe
dll=$(windows_path build/win64/plugin/dorpane.wlx64)
samples=$out/plugin_samples.tsv
rm -f "$samples"
echo "peak memory of an 8192 x 8192 render..."
for side in ours lunasvg; do
  /usr/lib/wine/wine64 "$bench" memory "$dll" "$(windows_path "$memory_file")" \
    "$(windows_path "$samples")" "$side" || echo "memory ($side): no sample"
done
echo "the renderer's memory..."
/usr/lib/wine/wine64 "$bench" renderer_memory "$dll" "$(windows_path "$drawing")" \
  "$(windows_path "$samples")" "$(windows_path "$memory_file")" || echo "renderer memory: no sample"
echo "cold starts..."
for _ in $(seq "${STARTS:-5}"); do
  /usr/lib/wine/wine64 "$bench" start "$dll" ours "$(windows_path "$samples")" || echo "start: no sample"
done
echo "thumbnails, views, warm starts and viewers over $corpus..."
/usr/lib/wine/wine64 "$bench" times "$dll" "$(windows_path "$corpus")" \
  "$(windows_path "$samples")" "${PLUGIN_REPETITIONS:-3}"
echo "a folder of ${FOLDER_FILES:-1000} small drawings as thumbnails..."
/usr/lib/wine/wine64 "$bench" folder "$dll" "$(windows_path "$corpus")" \
  "$(windows_path "$samples")" "${FOLDER_FILES:-1000}" "${FOLDER_ROUNDS:-5}"
echo "the platform's calls..."
# Into files, not pipes: a Wine process started here may outlive its program
# and would hold a pipe open.
/usr/lib/wine/wine64 build/win64/tools/bench/platform_costs.exe >"$out/platform.txt"
awk -F '\t' 'NF == 2 { sub(/\r$/, "", $2); printf "platform\t%s\tus\t0\t%s\t0\t0\n", $1, $2 }' \
  "$out/platform.txt" >>"$samples"
echo "an idle renderer's processor time..."
tools/bench/renderer_idle.sh >"$out/idle.txt"
cat "$out/idle.txt"
awk '/idle renderer:/ { printf "idle\trenderer\tpercent\t0\t%s\t0\t0\n", $3 }' "$out/idle.txt" >>"$samples"

# Debian's interpreter: python3-matplotlib is installed for it (cmake/setup.sh).
/usr/bin/python3 tools/bench/report.py "$out/composite.json" "$samples" docs/performance.md docs/performance.png
echo "wrote docs/performance.md and docs/performance.png"
