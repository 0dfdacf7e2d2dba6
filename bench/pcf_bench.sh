#!/usr/bin/env bash
# PCF benchmark on GNU Unifont (hex2bdf's BDF, about 57,000 glyphs, made
# into PCF by bdftopcf):
#   reading:  quorvin-convert summarising the PCF against FreeType opening
#             it and loading and rendering every glyph; target <= 0.5.
#   reading compressed: the same with the PCF gzip-compressed (gzip -9n, as
#             Debian ships its X fonts), FreeType inflating it through its
#             gzip module; target <= 0.5.
#   writing:  quorvin-convert writing the BDF as PCF against bdftopcf
#             doing the same; target <= 0.5.
# Each side runs 3 times (QUORVIN_BENCH_RUNS overrides), the sides taking
# turns; the target is judged on the median over the rounds of the ratio of
# the two runs of one round (they see the same load), the ratio of the
# best runs is printed beside it.
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
mkdir -p "$data"
ft_load="$release/bench/quorvin-bench-ft-load"
converter="$release/tools/quorvin-convert"
runs=${QUORVIN_BENCH_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v bdftopcf >/dev/null || { echo "pcf_bench: bdftopcf is missing (package xfonts-utils)" >&2; exit 1; }
. "$(dirname "$0")/unifont.sh"
bench_unifont "$data" pcf_bench
pcf="$data/unifont.pcf"
if [ ! -s "$pcf" ]; then
  bdftopcf -o "$pcf.tmp.$$" "$unifont"
  mv "$pcf.tmp.$$" "$pcf"
fi
pcf_gz="$data/unifont.pcf.gz"
if [ ! -s "$pcf_gz" ] || [ "$pcf_gz" -ot "$pcf" ]; then
  gzip -9nc "$pcf" >"$pcf_gz.tmp.$$"
  mv "$pcf_gz.tmp.$$" "$pcf_gz"
fi

# seconds CMD...: the wall time of one run of CMD, output discarded.
seconds() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Both sides of the read see the whole font.
for font in "$pcf" "$pcf_gz"; do
  ours_count=$("$converter" -q "$font" | awk '/^Encoded glyphs:|^Unencoded glyphs:/ { n += $NF } END { print n }')
  ft_count=$("$ft_load" "$font")
  if [ "$ours_count" -ne "$ft_count" ] && [ $((ours_count + 1)) -ne "$ft_count" ]; then
    echo "pcf_bench: glyph counts of $font differ: ours $ours_count, FreeType $ft_count" >&2
    exit 1
  fi
done

status=0
printf '%-8s %-40s %9s %9s %6s %6s  %s\n' task "ours / theirs" "ours s" "theirs s" best paired verdict
# measure TASK LABEL "OURS..." "THEIRS...": runs the two commands in turns.
measure() {
  local task=$1 label=$2 ours=$3 theirs=$4 best_ours="" best_theirs="" ratios="" a b
  for ((round = 0; round < runs; round++)); do
    b=$(seconds $theirs)
    a=$(seconds $ours)
    ratios+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
    if [ -z "$best_ours" ] || awk -v x="$a" -v y="$best_ours" 'BEGIN { exit !(x < y) }'; then best_ours=$a; fi
    if [ -z "$best_theirs" ] || awk -v x="$b" -v y="$best_theirs" 'BEGIN { exit !(x < y) }'; then best_theirs=$b; fi
  done
  local best paired verdict="meets target (<= 0.5)"
  best=$(awk -v a="$best_ours" -v b="$best_theirs" 'BEGIN { printf "%.3f", a / b }')
  # shellcheck disable=SC2086  # the list of ratios splits into words
  paired=$(median $ratios)
  if awk -v t="$paired" 'BEGIN { exit !(t > 0.5) }'; then
    verdict="MISSES target (<= 0.5)"
    status=1
  fi
  printf '%-8s %-40s %9s %9s %6s %6s  %s\n' "$task" "$label" "$best_ours" "$best_theirs" "$best" \
    "$paired" "$verdict"
}
measure read "quorvin-convert PCF / FreeType load" "$converter -q $pcf" "$ft_load $pcf"
measure read.gz "quorvin-convert PCF.gz / FreeType load" "$converter -q $pcf_gz" "$ft_load $pcf_gz"
measure write "quorvin-convert BDF to PCF / bdftopcf" "$converter -q $unifont $work/ours.pcf" \
  "bdftopcf -o $work/theirs.pcf $unifont"
exit $status
