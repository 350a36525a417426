#!/usr/bin/env bash
# Lists the corpus files whose pixels differ from an earlier build's: the
# earlier build's render_probe output at 256 and at 1024 pixels (one line per
# file: name, time, size and pixel hash, units; made from the project root
# with `build/native/tools/render_probe --size N FILE...`) against this
# build's, file by file.
#   tools/fidelity/changed_pixels.sh EARLIER-256.txt EARLIER-1024.txt
# prints "name<TAB>sizes that changed" for each file that changed. Text is
# drawn natively with the machine's own fonts: compare runs made with the
# same fonts installed.
set -euo pipefail
[ $# = 2 ] || { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
earlier=("$(realpath "$1")" "$(realpath "$2")")
cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native --target render_probe >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in 0 1; do
  size=$((i == 0 ? 256 : 1024))
  cut -f1 "${earlier[$i]}" | xargs build/native/tools/render_probe --size "$size" >"$work/now-$size.txt"
  # name and hash (the size and hash column), then the names that differ
  { diff <(cut -f1,3 "${earlier[$i]}") <(cut -f1,3 "$work/now-$size.txt") || true; } |
    sed -n 's/^> \([^\t]*\)\t.*/\1/p' | sed "s/\$/\t$size/" >>"$work/changed.txt"
done
sort "$work/changed.txt" | awk -F'\t' '
  $1 != name { if (name != "") print name "\t" sizes; name = $1; sizes = $2; next }
  { sizes = sizes "," $2 }
  END { if (name != "") print name "\t" sizes }'
