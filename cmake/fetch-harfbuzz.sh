#!/usr/bin/env bash
# Downloads the pinned HarfBuzz source (cmake/harfbuzz-requirements.txt) into
# the git-ignored cache and extracts the library to .cache/harfbuzz. pip
# checks the recorded SHA-256 before anything is unpacked. The stamp records
# the archive's hash, so a second run with nothing changed does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$(dirname "$here")/.cache
stamp=$cache/harfbuzz/.extracted-from
requirement=$(grep -v '^#' "$here/harfbuzz-requirements.txt")
name=${requirement%%==*}
version=${requirement#*==}
version=${version%% *}
want=$(grep -o 'sha256:[0-9a-f]*' <<<"$requirement")
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && exit 0

mkdir -p "$cache/download"
python3 -m pip download --quiet --no-deps --no-binary :all: --require-hashes \
  -r "$here/harfbuzz-requirements.txt" -d "$cache/download"
archive=$cache/download/$name-$version.tar.gz
echo "${want#sha256:}  $archive" | sha256sum --check --quiet

rm -rf "$cache/harfbuzz" "$cache/unpack-harfbuzz"
mkdir -p "$cache/unpack-harfbuzz"
tar -xzf "$archive" -C "$cache/unpack-harfbuzz" "$name-$version/harfbuzz"
mv "$cache/unpack-harfbuzz/$name-$version/harfbuzz" "$cache/harfbuzz"
rm -rf "$cache/unpack-harfbuzz"
echo "$want" > "$stamp"
