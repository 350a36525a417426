#!/usr/bin/env bash
# Sets up this machine and builds both deliverables into dist/.
set -euo pipefail
cd "$(dirname "$0")"
cmake/setup.sh
for preset in win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target dorpane host
done
mkdir -p dist
cp build/win64/plugin/dorpane.wlx64 build/win32/plugin/dorpane.wlx dist/
echo "Built: dist/dorpane.wlx64 dist/dorpane.wlx"
