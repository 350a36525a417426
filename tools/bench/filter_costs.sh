#!/usr/bin/env bash
# How the filter engine's charges track its time: for each kind of
# primitive, a 200 x 200 drawing whose filter repeats it 40 times over the
# whole drawing, rendered natively at 1920 x 1920 inside the document budget
# (render_probe). Prints the time, the outcome, the work units charged and
# the time per unit, to compare with the budget's design of about 15 to 40
# ns a unit (docs/robustness.md). A refused chain shows how long the budget
# lasts on that primitive alone.
#   tools/bench/filter_costs.sh [size]
set -euo pipefail
cd "$(dirname "$0")/../.."
size=${1:-1920}
cmake --preset native >/dev/null
cmake --build --preset native --target render_probe >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

chain() {  # name primitive
  local body=""
  for _ in $(seq 40); do body+=$2; done
  printf '%s' "<svg viewBox='0 0 200 200' xmlns='http://www.w3.org/2000/svg'><filter id='f' x='0' y='0' width='200' height='200' filterUnits='userSpaceOnUse'>$body</filter><circle cx='100' cy='100' r='60' fill='seagreen' filter='url(#f)'/></svg>" >"$work/$1.svg"
}
chain offset "<feOffset dx='3'/>"
chain flood "<feFlood flood-color='red' flood-opacity='0.5'/>"
chain blend "<feBlend in2='SourceGraphic' mode='soft-light'/>"
chain composite "<feComposite in2='SourceGraphic' operator='arithmetic' k1='0.5' k2='0.5' k3='0.5'/>"
chain merge "<feMerge><feMergeNode/><feMergeNode in='SourceGraphic'/><feMergeNode in='SourceAlpha'/></feMerge>"
chain color-matrix "<feColorMatrix type='matrix' values='0.5 0.2 0.1 0 0.1 0.2 0.5 0.1 0 0 0.1 0.1 0.5 0 0 0 0 0 1 0'/>"
chain component-transfer "<feComponentTransfer><feFuncR type='gamma' exponent='2'/><feFuncG type='table' tableValues='0 1 0'/></feComponentTransfer>"
chain blur-boxes "<feGaussianBlur stdDeviation='3'/>"
chain blur-kernel "<feGaussianBlur stdDeviation='0.15'/>"
chain drop-shadow "<feDropShadow stdDeviation='2'/>"
chain morphology "<feMorphology radius='2'/>"
chain convolve-3x3 "<feConvolveMatrix order='3' kernelMatrix='1 1 1 1 1 1 1 1 1'/>"
chain displacement "<feDisplacementMap in2='SourceGraphic' scale='10' xChannelSelector='R'/>"
chain diffuse-light "<feDiffuseLighting><feDistantLight azimuth='45' elevation='45'/></feDiffuseLighting>"
chain specular-light "<feSpecularLighting specularExponent='20'><fePointLight x='50' y='50' z='30'/></feSpecularLighting>"
chain turbulence-4 "<feTurbulence baseFrequency='0.05' numOctaves='4'/>"
chain tile "<feTile/>"

printf '%-20s %9s %-10s %12s %10s\n' primitive seconds outcome units ns/unit
for file in "$work"/*.svg; do
  build/native/tools/render_probe --size "$size" "$file" | awk -F'\t' -v name="$(basename "$file" .svg)" '{
    seconds = $2; sub(/ s/, "", seconds); units = $4; sub(/ units/, "", units)
    outcome = ($3 == "no-bitmap") ? "refused" : "drawn"
    printf "%-20s %9.3f %-10s %12d %10.1f\n", name, seconds, outcome, units, seconds * 1e9 / units
  }'
done
