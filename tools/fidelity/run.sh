#!/usr/bin/env bash
# Measures how closely the built 64-bit plug-in draws the shared corpus,
# through ListGetPreviewBitmapW under wine64, and writes docs/fidelity.md.
# - suite: every drawing of resvg/tests and resvg/extra, at its reference's
#   size, against the reference composited onto white, with the strict judge
#   (judge.h), in the test prefix with the suite's fonts (resvg/fonts)
#   installed into its Windows font folder: docs/fidelity-suite.tsv; and
#   librsvg's rsvg-convert against the same references, a second opinion:
#   docs/librsvg-suite.tsv.
# - realworld: every real-world drawing (realworld/, realworld2/) fitted
#   into a 256 x 256 thumbnail, against headless Chromium drawing it as an
#   <img> of the same size on white, with the "near" judge:
#   docs/fidelity-realworld.tsv; and librsvg's rsvg-convert against the same
#   Chromium pictures: docs/librsvg-realworld.tsv. These draw in a prefix of
#   their own (build/fidelity-wine, a copy of the test prefix) holding the
#   Liberation fonts under the Windows names, as Chromium's fontconfig maps
#   them; the test prefix keeps testing the fallbacks without them.
#   tools/fidelity/run.sh [--before REV] [suite] [realworld]
# measures the parts named (both when none is), then writes docs/fidelity.md
# from the tables, with the tables as committed at REV (HEAD when not given)
# as "before", the known causes (causes.tsv) and the hand-written
# docs/fidelity-notes.md. Drawings are spread over $DORPANE_FIDELITY_JOBS
# processes at once (6 when not set).
# The corpus is ../shared/corpus from the project root, or $DORPANE_CORPUS.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=$(realpath "${DORPANE_CORPUS:-$root/../shared/corpus}")
parallel=${DORPANE_FIDELITY_JOBS:-6}
before=HEAD
parts=()
while [ $# -gt 0 ]; do
  case $1 in
    --before) before=$2; shift 2 ;;
    suite | realworld) parts+=("$1"); shift ;;
    *) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
[ ${#parts[@]} -gt 0 ] || parts=(suite realworld)

cd "$root"
tools/fidelity/setup.sh
for preset in native win64; do
  cmake --preset "$preset" >/dev/null
done
cmake --build --preset native --target fidelity_compare >/dev/null
cmake --build --preset win64 --target dorpane dorpane_renderer fidelity_thumbs >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Draws the thumbnails of LIST ("width height drawing output.png" a line) in
# $WINEPREFIX, dealt round-robin to $parallel processes of fidelity_thumbs (one
# Wine start each; neighbouring lines are often alike in cost). FONTS is a
# command that fills the prepared prefix's font folder.
draw_thumbs() (
  local list=$1 fonts=$2 i pid status=0 pids=()
  set +e
  # shellcheck source=/dev/null
  source cmake/wine-env.sh >/dev/null
  set -e
  "$fonts" "$WINEPREFIX/drive_c/windows/Fonts"
  awk -v jobs="$parallel" -v base="$list" '{ print > (base "." (NR % jobs)) }' "$list"
  for ((i = 0; i < parallel; i++)); do
    [ -s "$list.$i" ] || continue
    /usr/lib/wine/wine64 build/win64/tools/fidelity/fidelity_thumbs.exe \
      "Z:$root/build/win64/plugin/dorpane.wlx64" "Z:$list.$i" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
  dorpane_stop_display
  return "$status"
)

# The suite's fonts, as the references were drawn with them. Files that
# share a name with one of Debian's Noto fonts replace it.
suite_fonts() {
  local font
  for font in "$corpus"/resvg/fonts/*.ttf "$corpus"/resvg/fonts/*.otf; do
    cmp -s "$font" "$1/$(basename "$font")" || cp -f "$font" "$1/"
  done
}

measure_suite() {
  python3 - "$corpus" "$work" <<'EOF'
import pathlib, struct, sys
corpus, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
suite = corpus / "resvg"
drawings = sorted(list((suite / "tests").rglob("*.svg")) + list((suite / "extra").glob("*.svg")))
with open(work / "suite-thumbs.txt", "w") as thumbs, open(work / "suite.txt", "w") as compare:
    for svg in drawings:
        reference = svg.with_suffix(".png")
        if not reference.exists():
            continue
        width, height = struct.unpack(">II", reference.read_bytes()[16:24])
        name = svg.relative_to(suite).as_posix()
        render = work / "suite" / (name.replace("/", "_") + ".png")
        thumbs.write(f"{width} {height} Z:{svg} Z:{render}\n")
        compare.write(f"{name}\t{reference}\t{render}\n")
EOF
  mkdir -p "$work/suite" "$work/suite-librsvg"
  draw_thumbs "$work/suite-thumbs.txt" suite_fonts
  build/native/tools/fidelity/fidelity_compare "$work/suite.txt" >docs/fidelity-suite.tsv
  # librsvg as a second opinion on the same references, with the machine's
  # fonts: where it agrees with the reference and ours does not, the fault
  # is most likely ours.
  while read -r width height svg render; do
    echo "${svg#Z:} ${svg#Z:} $width $height $work/suite-librsvg/$(basename "${render#Z:}")"
  done <"$work/suite-thumbs.txt" | xargs -P "$parallel" -L 1 bash -c 'librsvg_picture "$@"' _
  sed "s|\t$work/suite/|\t$work/suite-librsvg/|" "$work/suite.txt" >"$work/suite-librsvg.txt"
  build/native/tools/fidelity/fidelity_compare "$work/suite-librsvg.txt" >docs/librsvg-suite.tsv
}

# The report prefix: the test prefix's copy, with Debian's own fonts where
# the suite's have replaced them (Chromium draws with Debian's), and the
# Liberation fonts under the Windows names.
report_fonts() {
  local font
  for font in "$corpus"/resvg/fonts/*.ttf "$corpus"/resvg/fonts/*.otf; do
    rm -f "$1/$(basename "$font")"
  done
  cp -f /usr/share/fonts/truetype/noto/Noto*.ttf "$1/"
  "$(fonttools_python)" tools/fidelity/windows_fonts.py /usr/share/fonts/truetype/liberation "$1"
}

# Debian's python3-fonttools is for Debian's Python, which need not be the
# first python3 on the PATH.
fonttools_python() {
  if python3 -c 'import fontTools' 2>/dev/null; then echo python3; else echo /usr/bin/python3; fi
}

# Chromium's picture of one drawing: "name drawing width height output",
# the size our thumbnail came out. The drawing goes into a page as an <img>
# of that size at the top-left, on white, in a window of at least 800 x 600
# (a window only as large as the picture can leave out filtered parts), then
# cut to the picture's size by the judge. GPU raster through SwiftShader: its
# small blurs are the exact Gaussian, as a browser with a GPU draws them; the
# software raster approximates every blur by box blurs. Chromium falls back
# to the software raster when it can reach no X display, and with DISPLAY
# set it tries one, so it is left unset. A .svgz is unpacked
# first: a page read from disk has no Content-Encoding to tell the browser.
chromium_picture() {
  local name=$1 drawing=$2 width=$3 height=$4 output=$5
  local folder=${output%.png}
  mkdir -p "$folder"
  case $drawing in
    *.svgz) gunzip -c "$drawing" >"$folder/drawing.svg" ;;
    *) cp "$drawing" "$folder/drawing.svg" ;;
  esac
  printf '<!DOCTYPE html><html><body style="margin:0;background:#fff">%s</body></html>\n' \
    "<img src=\"drawing.svg\" width=\"$width\" height=\"$height\" style=\"display:block\">" \
    >"$folder/page.html"
  env -u DISPLAY chromium --headless --no-sandbox --enable-gpu-rasterization --use-angle=swiftshader \
    --hide-scrollbars --force-device-scale-factor=1 --user-data-dir="$folder/profile" \
    --window-size="$((width > 800 ? width : 800)),$((height > 600 ? height : 600))" \
    --screenshot="$output" "file://$folder/page.html" >/dev/null 2>&1 ||
    echo "chromium could not draw $name" >&2
  rm -rf "$folder"
}
export -f chromium_picture

# librsvg's picture at the same size, on white.
librsvg_picture() {
  rsvg-convert --width "$3" --height "$4" --background-color white --output "$5" "$2" \
    2>/dev/null || echo "rsvg-convert could not draw $1" >&2
}
export -f librsvg_picture

measure_realworld() {
  local prefix=$root/build/fidelity-wine
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    [ ! -f .cache/wine/system.reg ] || cp -a .cache/wine/. "$prefix/"
  fi
  mkdir -p "$work/ours" "$work/chromium" "$work/librsvg"
  find "$corpus/realworld" "$corpus/realworld2" -name '*.svg' -o -name '*.svgz' | sort |
    while read -r svg; do
      name=${svg#"$corpus"/}
      echo "256 256 Z:$svg Z:$work/ours/${name//\//_}.png"
    done >"$work/realworld-thumbs.txt"
  WINEPREFIX=$prefix draw_thumbs "$work/realworld-thumbs.txt" report_fonts
  # At the size ours came out (a drawing we gave no thumbnail at the box's,
  # and it counts as a disagreement).
  find "$corpus/realworld" "$corpus/realworld2" -name '*.svg' -o -name '*.svgz' | sort |
    while read -r svg; do
      name=${svg#"$corpus"/}
      ours=$work/ours/${name//\//_}.png
      size="256 256"
      [ ! -f "$ours" ] || size=$(python3 -c \
        'import struct,sys; print(*struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' "$ours")
      echo "$name $svg $size ${name//\//_}.png"
    done >"$work/realworld.txt"
  while read -r name svg width height file; do
    echo "$name $svg $width $height $work/chromium/$file"
  done <"$work/realworld.txt" | xargs -P "$parallel" -L 1 bash -c 'chromium_picture "$@"' _
  while read -r name svg width height file; do
    echo "$name $svg $width $height $work/librsvg/$file"
  done <"$work/realworld.txt" | xargs -P "$parallel" -L 1 bash -c 'librsvg_picture "$@"' _
  while read -r name _ _ _ file; do
    printf '%s\t%s\t%s\n' "$name" "$work/chromium/$file" "$work/ours/$file" >&3
    printf '%s\t%s\t%s\n' "$name" "$work/chromium/$file" "$work/librsvg/$file" >&4
  done <"$work/realworld.txt" 3>"$work/ours.txt" 4>"$work/librsvg.txt"
  build/native/tools/fidelity/fidelity_compare --near "$work/ours.txt" >docs/fidelity-realworld.tsv
  build/native/tools/fidelity/fidelity_compare --near "$work/librsvg.txt" >docs/librsvg-realworld.tsv
}

for part in "${parts[@]}"; do
  "measure_$part"
done
python3 tools/fidelity/report.py "$before" >docs/fidelity.md
echo "wrote the tables of ${parts[*]} and docs/fidelity.md (before: $before)"
