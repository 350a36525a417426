#!/usr/bin/env bash
# Sets up this machine, builds everything and runs every test: the native
# unit tests, the 64-bit Windows tests under wine64 and the 32-bit ones under
# the 32-bit Wine loader (emulated, hence slow: they run while the others do),
# and last, alone, the toolbar tests that set the display's DPI for the Wine
# prefix (label dpi). Exits non-zero if any group fails.
set -uo pipefail
cd "$(dirname "$0")"
cmake/setup.sh || exit 1
dorpane_wine_background=1 source cmake/wine-env.sh
trap dorpane_stop_display EXIT
dorpane_screenshot=0 ./build.sh >/dev/null || exit 1
for preset in native win64 win32; do
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" || exit 1
done
dorpane_wine_ready || exit 1

mkdir -p build/logs
ctest --preset win32 -j2 -LE dpi >build/logs/win32.log 2>&1 &
win32=$!

failed=0
passed=0
for preset in native win64; do
  if ctest --preset "$preset" -LE dpi; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "Waiting for the 32-bit Windows tests (emulated)..."
if wait "$win32"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
cat build/logs/win32.log
# Nothing else runs now: these change the DPI that new Wine processes see.
for preset in win64 win32; do
  if ctest --preset "$preset" -L dpi; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "groups: $passed passed, $failed failed"
[ "$failed" = 0 ]
