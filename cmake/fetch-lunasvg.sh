#!/usr/bin/env bash
# Downloads the pinned lunasvg source release into the git-ignored cache and
# extracts upstream lunasvg (with plutovg) to .cache/lunasvg. pip checks the
# recorded SHA-256 before it unpacks or runs anything from the archive. Our
# patch series (cmake/lunasvg-patches/NNNN-*.patch, in the order of their
# numbers, each cut against the sources the ones before it leave) is then
# applied to the fresh extraction, exactly: a hunk that would land at an
# offset or need fuzz fails the build. The stamp records the archive and the
# patches, so a changed patch extracts anew and a second run with nothing
# changed does nothing. With the argument "download" it only makes sure the
# checked archive is in the cache and prints its path (tools/lunasvg-series.sh
# extracts it itself). The release is named only in the requirements file:
# the archive's name and the folder inside it follow from that line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$(dirname "$here")/.cache
stamp=$cache/lunasvg/.extracted-from
patches=("$here"/lunasvg-patches/[0-9][0-9][0-9][0-9]-*.patch)
want="$(grep -o 'sha256:[0-9a-f]*' "$here/lunasvg-requirements.txt") $(cat "${patches[@]}" | sha256sum | cut -c1-64)"
[ "${1:-}" != download ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && exit 0

mkdir -p "$cache/download"
python3 -m pip download --quiet --no-deps --no-binary :all: --require-hashes \
  -r "$here/lunasvg-requirements.txt" -d "$cache/download"
# "name==version": the sdist is name-version.tar.gz with - in the name as _.
pin=$(grep -o '^[A-Za-z0-9_.-]*==[A-Za-z0-9_.]*' "$here/lunasvg-requirements.txt")
release=$(tr - _ <<<"${pin%%==*}")-${pin#*==}
archive=$cache/download/$release.tar.gz
archive_hash=${want%% *}
echo "${archive_hash#sha256:}  $archive" | sha256sum --check --quiet
[ "${1:-}" = download ] && { echo "$archive"; exit 0; }

rm -rf "$cache/lunasvg" "$cache/unpack"
mkdir -p "$cache/unpack"
tar -xzf "$archive" -C "$cache/unpack"
mv "$cache/unpack/$release/third_party/lunasvg" "$cache/lunasvg"
rm -rf "$cache/unpack"
for p in "${patches[@]}"; do
  if ! out=$(patch --forward --fuzz=0 --no-backup-if-mismatch -p1 -d "$cache/lunasvg" <"$p" 2>&1) ||
     grep -qiE 'offset|fuzz' <<<"$out"; then
    printf '%s\n%s does not apply exactly; recut it against the series before it\n' \
      "$out" "${p#"$here"/}" >&2
    rm -rf "$cache/lunasvg"
    exit 1
  fi
done
echo "$want" > "$stamp"
