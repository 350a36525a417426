#!/usr/bin/env bash
# Measures how closely the built 64-bit plug-in draws the resvg test suite of
# the shared corpus: every drawing of resvg/tests and resvg/extra is
# rendered through ListGetPreviewBitmapW (under wine64) at its reference's
# size and compared with the reference composited onto white. A file matches
# when no channel differs by more than 10 on at least 99 % of its pixels.
#   tools/fidelity/run.sh            measure now; write docs/fidelity-after.tsv
#   tools/fidelity/run.sh --before   the same into docs/fidelity-before.tsv
# Then docs/fidelity.md is written from both tables and the hand-written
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
python3 - "$corpus/resvg" "$work" <<'EOF'
import pathlib, struct, sys
suite, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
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
python3 tools/fidelity/report.py docs/fidelity-before.tsv docs/fidelity-after.tsv \
  docs/fidelity-notes.md >docs/fidelity.md
echo "wrote docs/fidelity-$label.tsv and docs/fidelity.md"
