#!/usr/bin/env bash
# Sets up this machine and builds both deliverables into dist/.
set -euo pipefail
cd "$(dirname "$0")"
cmake/setup.sh
for preset in win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target dorpane dorpane_renderer host
done
mkdir -p dist
# The renderers lie beside the plug-in files; the 32-bit plug-in uses the
# 64-bit one on a 64-bit Windows.
cp build/win64/plugin/dorpane.wlx64 build/win32/plugin/dorpane.wlx \
   build/win64/plugin/dorpane-render64.exe build/win32/plugin/dorpane-render32.exe dist/

# The install package the file manager opens: both files, the descriptor it
# reads, and the user readme with the licences of what is linked in.
version=$(cat VERSION)
package=build/package
rm -rf "$package" && mkdir -p "$package"
cp dist/dorpane.wlx dist/dorpane.wlx64 dist/dorpane-render64.exe dist/dorpane-render32.exe \
   "$package/"
sed 's/$/\r/' resources/pluginst.inf >"$package/pluginst.inf"
{
  cat resources/readme.txt
  for licence in .cache/lunasvg/LICENSE .cache/lunasvg/plutovg/LICENSE .cache/harfbuzz/COPYING \
                 .cache/harfbuzz/src/ms-use/COPYING \
                 /usr/share/doc/libz-mingw-w64-dev/copyright; do
    printf '\n--- %s ---\n\n' "$(basename "$(dirname "$licence")")"
    cat "$licence"
  done
} | sed 's/$/\r/' >"$package/readme.txt"
rm -f dist/dorpane-*.zip
(cd "$package" && zip -q -X "../../dist/dorpane-$version.zip" dorpane.wlx dorpane.wlx64 \
  dorpane-render64.exe dorpane-render32.exe pluginst.inf readme.txt)

# The README's screenshots: our own drawings shown by the built 64-bit
# plug-in in our host program, the second one, a light drawing on a
# transparent background, after B has chosen the checkerboard. The pictures
# are the same byte for byte from run to run, so git shows a file as changed
# only when what the viewer draws changes.
# (The test command skips it: it needs the Wine prefix that the tests are
# still creating in the background.)
# Wine's own messages go to a log, shown only if the screenshot fails.
if [ "${dorpane_screenshot:-1}" = 1 ]; then
  mkdir -p build/logs
  if ! tools/look.sh --shot docs/screenshot.png --size 640x400 docs/screenshot.svg \
      >build/logs/screenshot.log 2>&1 ||
     ! tools/look.sh --shot docs/screenshot-checkerboard.png --size 480x300 --keys B \
      docs/screenshot-transparent.svg >>build/logs/screenshot.log 2>&1; then
    cat build/logs/screenshot.log >&2
    exit 1
  fi
fi
echo "Built: dist/dorpane.wlx64 dist/dorpane.wlx dist/dorpane-render64.exe dist/dorpane-render32.exe dist/dorpane-$version.zip"
