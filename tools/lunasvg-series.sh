#!/usr/bin/env bash
# Works on the lunasvg patch series (cmake/lunasvg-patches/) as git commits.
#
#   tools/lunasvg-series.sh open DIR   pristine sources in DIR, a git repository
#                                      with one commit per patch, in order
#   tools/lunasvg-series.sh cut DIR    writes every patch anew from DIR's commits
#
# After a merge brought patches cut against another state of the series,
# LOOSE=1 lets open apply them at an offset or with fuzz (it names each one
# that needed it; a failed hunk still stops it); cut then makes them exact.
#
# Between the two, edit the commits (git rebase -i, git commit --fixup, a new
# commit for a new patch). cut names each patch after its commit's subject
# (NNNN-what, which sorts in the order of application), takes its header, the
# text before the diff that says what the patch is for, from the commit's
# body, and removes patches whose commit is gone. The series then applies
# exactly, each patch to the sources the ones before it leave, as
# cmake/fetch-lunasvg.sh requires.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
series=$root/cmake/lunasvg-patches
[ $# = 2 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
command=$1
dir=$2

commit() {
  git -C "$dir" add -A
  git -C "$dir" -c user.name=series -c user.email=series@localhost commit -q "$@"
}

case "$command" in
  open)
    [ ! -e "$dir" ] || { echo "$dir exists" >&2; exit 1; }
    # the checked archive of the pinned release, not the series
    archive=$("$root/cmake/fetch-lunasvg.sh" download)
    unpack=$(mktemp -d)
    tar -xzf "$archive" -C "$unpack"
    mv "$unpack/$(basename "$archive" .tar.gz)/third_party/lunasvg" "$dir"
    rm -rf "$unpack"
    git -C "$dir" init -q
    commit -m pristine
    exact=(--fuzz=0)
    [ "${LOOSE:-0}" = 1 ] && exact=()
    for p in "$series"/[0-9][0-9][0-9][0-9]-*.patch; do
      out=$(patch --forward "${exact[@]}" --no-backup-if-mismatch -p1 -d "$dir" <"$p" 2>&1) ||
        { echo "$out" >&2; echo "$(basename "$p") does not apply" >&2; exit 1; }
      grep -qiE 'offset|fuzz' <<<"$out" && echo "$(basename "$p") applied loosely: cut to make it exact" >&2
      name=$(basename "$p" .patch)
      header=$(sed '/^diff --git /,$d' "$p")
      commit -m "$name" -m "${header:-$name}"
    done
    echo "$dir: pristine and $(git -C "$dir" rev-list --count HEAD^) patches as commits"
    ;;
  cut)
    pristine=$(git -C "$dir" rev-list --max-parents=0 HEAD)
    previous=$pristine
    kept=()
    for c in $(git -C "$dir" rev-list --reverse "$pristine..HEAD"); do
      name=$(git -C "$dir" log -1 --format=%s "$c")
      [[ $name =~ ^[0-9]{4}-[a-z0-9-]+$ ]] || { echo "commit subject '$name' is not NNNN-what" >&2; exit 1; }
      {
        git -C "$dir" log -1 --format=%b "$c" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
        echo
        git -C "$dir" diff "$previous" "$c"
      } >"$series/$name.patch"
      kept+=("$name.patch")
      previous=$c
    done
    for p in "$series"/*.patch; do
      [[ " ${kept[*]} " == *" $(basename "$p") "* ]] || git -C "$root" rm -q "$p" 2>/dev/null || rm -f "$p"
    done
    echo "cut ${#kept[@]} patches into cmake/lunasvg-patches/"
    ;;
  *)
    echo "unknown command $command" >&2
    exit 2
    ;;
esac
