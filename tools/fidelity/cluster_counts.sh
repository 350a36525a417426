#!/usr/bin/env bash
# Counts, natively and in seconds, how many resvg tests of each feature
# folder pass the judge (cluster_check: no channel off by more than 10 on
# 99 % of the pixels, each file at its reference's size), for a quick loop
# while fixing a cluster; run.sh under Wine is the measurement of record.
#   tools/fidelity/cluster_counts.sh [OUT.tsv]
# writes every file's line to OUT.tsv (when given) and prints
# "feature<TAB>files<TAB>passing", the features with most failures first.
# The corpus is ../shared/corpus from the project root, or $DORPANE_CORPUS.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=$(realpath "${DORPANE_CORPUS:-$root/../shared/corpus}")
cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native --target cluster_check >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$corpus/resvg/tests" && find . -name '*.svg' | sort |
  xargs -P "$(nproc)" -n 20 "$root/build/native/tools/fidelity/cluster_check") |
  sort >"$work/all.tsv"
[ $# -ge 1 ] && cp "$work/all.tsv" "$1"
awk -F'\t' '{ split($1, part, "/"); feature = part[2] "/" part[3]; files[feature]++
              if ($3 == "pass") passing[feature]++ }
  END { for (f in files) printf "%s\t%d\t%d\n", f, files[f], passing[f] }' "$work/all.tsv" |
  sort -t$'\t' -k1,1 | awk -F'\t' '{ print ($2 - $3) "\t" $0 }' | sort -s -t$'\t' -k1,1nr |
  cut -f2-
