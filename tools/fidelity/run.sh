#!/usr/bin/env bash
# Measures how closely the built 64-bit plug-in draws two sets of the shared
# corpus, through ListGetPreviewBitmapW (under wine64):
# - every drawing of resvg/tests and resvg/extra, at its reference's size,
#   against the reference composited onto white;
# - every real-world drawing (realworld/), fitted into a 256 x 256
#   thumbnail, against librsvg's rsvg-convert (Debian's librsvg2-bin) drawing
#   it at the same size onto white: a second renderer to question, not truth.
# A file matches when no channel differs by more than 10 on at least 99 % of
# its pixels.
#   tools/fidelity/run.sh            measure now; write docs/fidelity-after.tsv
#                                    and docs/librsvg-after.tsv
#   tools/fidelity/run.sh --before   the same into the -before tables
# Then docs/fidelity.md is written from the tables and the hand-written
# docs/fidelity-notes.md (what is left, and why).
# The corpus is ../shared/corpus from the project root, or $DORPANE_CORPUS.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=$(realpath "${DORPANE_CORPUS:-$root/../shared/corpus}")
label=after
[ "${1:-}" = --before ] && label=before

cd "$root"
cmake/setup.sh >/dev/null
for preset in native win64; do
  cmake --preset "$preset" >/dev/null
done
cmake --build --preset native --target fidelity_compare >/dev/null
cmake --build --preset win64 --target dorpane fidelity_thumbs >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One line per drawing for each program: its reference's size, the drawing
# and the output; the name, the reference and the output.
# The real-world drawings go into the same list of thumbnails, fitted into
# 256 x 256; librsvg draws them afterwards at the size ours came out.
python3 - "$corpus" "$work" <<'EOF'
import pathlib, struct, sys
corpus, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
suite = corpus / "resvg"
drawings = sorted(list((suite / "tests").rglob("*.svg")) + list((suite / "extra").glob("*.svg")))
with open(work / "thumbs.txt", "w") as thumbs, open(work / "compare.txt", "w") as compare:
    for svg in drawings:
        reference = svg.with_suffix(".png")
        if not reference.exists():
            continue
        width, height = struct.unpack(">II", reference.read_bytes()[16:24])
        name = svg.relative_to(suite).as_posix()
        render = work / (name.replace("/", "_") + ".png")
        thumbs.write(f"{width} {height} Z:{svg} Z:{render}\n")
        compare.write(f"{name}\t{reference}\t{render}\n")
    with open(work / "realworld.txt", "w") as realworld:
        for svg in sorted(p for p in (corpus / "realworld").rglob("*") if p.suffix in (".svg", ".svgz")):
            name = svg.relative_to(corpus).as_posix()
            render = work / (name.replace("/", "_") + ".png")
            thumbs.write(f"256 256 Z:{svg} Z:{render}\n")
            realworld.write(f"{name}\t{svg}\t{render}\n")
EOF

set +e
# shellcheck source=/dev/null
source cmake/wine-env.sh >/dev/null
set -e
status=0
/usr/lib/wine/wine64 build/win64/tools/fidelity/fidelity_thumbs.exe \
  "Z:$root/build/win64/plugin/dorpane.wlx64" "Z:$work/thumbs.txt" || status=$?
dorpane_stop_display
[ "$status" = 0 ] || exit "$status"

build/native/tools/fidelity/fidelity_compare "$work/compare.txt" >"docs/fidelity-$label.tsv"

# librsvg at the size of our thumbnail (a drawing we gave no thumbnail is
# drawn at the box's size, and counts as a mismatch).
: >"$work/librsvg.txt"
while IFS=$'\t' read -r name svg render; do
  size=(256 256)
  [ -f "$render" ] && read -r -a size < <(python3 -c \
    'import struct,sys; print(*struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' "$render")
  reference="$work/librsvg-$(basename "$render")"
  rsvg-convert --width "${size[0]}" --height "${size[1]}" --background-color white \
    --output "$reference" "$svg" 2>/dev/null || true
  printf '%s\t%s\t%s\n' "$name" "$reference" "$render" >>"$work/librsvg.txt"
done <"$work/realworld.txt"
build/native/tools/fidelity/fidelity_compare "$work/librsvg.txt" >"docs/librsvg-$label.tsv"

python3 tools/fidelity/report.py docs/fidelity-before.tsv docs/fidelity-after.tsv \
  docs/librsvg-before.tsv docs/librsvg-after.tsv docs/fidelity-notes.md >docs/fidelity.md
echo "wrote docs/fidelity-$label.tsv, docs/librsvg-$label.tsv and docs/fidelity.md"
