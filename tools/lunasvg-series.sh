#!/usr/bin/env bash
# Works on the lunasvg patch series (cmake/lunasvg-patches/) as git commits.
#
#   tools/lunasvg-series.sh open DIR     pristine sources in DIR, a git repository
#                                        with one commit per patch, in order
#   tools/lunasvg-series.sh resume DIR   applies the patches DIR has no commit for
#   tools/lunasvg-series.sh cut DIR      writes every patch anew from DIR's commits
#
# After a merge brought patches cut against another state of the series, or
# with a new pinned release, LOOSE=1 lets open apply them at an offset or
# with fuzz (it names each one that needed it); cut then makes them exact. A
# patch with a hunk that fails stops open and resume with that patch's hunks
# applied where they could be and the rest in .rej files: finish it by hand,
# commit it under the patch's name (git commit -m NNNN-what -m HEADER, or with
# its header file: -F), then resume.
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
[ $# = 2 ] || { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
command=$1
dir=$2

commit() {
  git -C "$dir" add -A
  git -C "$dir" -c user.name=series -c user.email=series@localhost commit -q "$@"
}

# Applies, in order, each patch of the series that no commit of DIR is named
# after, one commit each.
apply_missing() {
  local exact=(--fuzz=0) done p name header out
  [ "${LOOSE:-0}" = 1 ] && exact=()
  done=$(git -C "$dir" log --format=%s)
  for p in "$series"/[0-9][0-9][0-9][0-9]-*.patch; do
    name=$(basename "$p" .patch)
    grep -qxF "$name" <<<"$done" && continue
    out=$(patch --forward "${exact[@]}" --no-backup-if-mismatch -p1 -d "$dir" <"$p" 2>&1) ||
      { echo "$out" >&2; echo "$name does not apply: finish it in $dir, commit it as $name, resume" >&2; exit 1; }
    grep -qiE 'offset|fuzz' <<<"$out" && echo "$name applied loosely: cut to make it exact" >&2
    header=$(sed '/^diff --git /,$d' "$p")
    commit -m "$name" -m "${header:-$name}"
  done
  echo "$dir: pristine and $(git -C "$dir" rev-list --count HEAD^) patches as commits"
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
    apply_missing
    ;;
  resume)
    apply_missing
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
