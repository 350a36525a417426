#!/usr/bin/env bash
# Runs every member of the scaling families through the built dorpane.wlx64
# under wine64 (tools/bench/family_bench.cpp, one process per member) and
# writes the table of time, peak memory and growth exponents into
# docs/robustness.md between its two table markers.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target family_bench dorpane
out=build/bench
mkdir -p "$out"
work=$(mktemp -d)
set +e
# shellcheck source=/dev/null
source cmake/wine-env.sh
set -e
trap 'dorpane_stop_display; rm -rf "$work"' EXIT
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
bench=build/win64/tools/bench/family_bench.exe
dll=$(windows_path build/win64/plugin/dorpane.wlx64)
samples=$out/family_samples.tsv
: > "$samples"
for family in $(/usr/bin/python3 tools/bench/families.py --names); do
  for scale in 1 2 4 8 16; do
    /usr/lib/wine/wine64 "$bench" "$dll" "$(windows_path "$work")" "$family" "$scale" |
      tr -d '\r' | tee -a "$samples"
  done
done
/usr/bin/python3 tools/bench/families.py "$samples" docs/robustness.md
echo "wrote the table into docs/robustness.md"
