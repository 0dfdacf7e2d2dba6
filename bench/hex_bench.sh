#!/usr/bin/env bash
# HEX benchmark on GNU Unifont (Debian's unifont.hex, about 57,000 glyphs):
#   read:  quorvin-convert reading the HEX file and writing it as BDF
#          against unifont-bin's hex2bdf doing the same; target <= 0.2.
# Each side runs 5 times (QUORVIN_BENCH_RUNS overrides), the sides taking
# turns; the target is judged on the median over the rounds of the ratio of
# the two runs of one round (they see the same load), the ratio of the
# best runs is printed beside it.
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
converter="$release/tools/quorvin-convert"
runs=${QUORVIN_BENCH_RUNS:-5}
hex=/usr/share/unifont/unifont.hex
[ -f "$hex" ] || { echo "hex_bench: $hex is missing (package unifont)" >&2; exit 1; }
command -v hex2bdf >/dev/null || { echo "hex_bench: hex2bdf is missing (package unifont-bin)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# seconds CMD...: the wall time of one run of CMD, its standard output in
# $work/stdout.
seconds() {
  local start end
  start=$EPOCHREALTIME
  "$@" >"$work/stdout" 2>/dev/null
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Both sides make a font of every glyph.
"$converter" -q "$hex" "$work/ours.bdf"
hex2bdf "$hex" >"$work/theirs.bdf"
ours_count=$(grep -c '^STARTCHAR' "$work/ours.bdf")
theirs_count=$(grep -c '^STARTCHAR' "$work/theirs.bdf")
if [ "$ours_count" -ne "$theirs_count" ]; then
  echo "hex_bench: glyph counts differ: ours $ours_count, hex2bdf $theirs_count" >&2
  exit 1
fi

best_ours="" best_theirs="" ratios=""
for ((round = 0; round < runs; round++)); do
  b=$(seconds hex2bdf "$hex")
  a=$(seconds "$converter" -q "$hex" "$work/ours.bdf")
  ratios+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
  if [ -z "$best_ours" ] || awk -v x="$a" -v y="$best_ours" 'BEGIN { exit !(x < y) }'; then best_ours=$a; fi
  if [ -z "$best_theirs" ] || awk -v x="$b" -v y="$best_theirs" 'BEGIN { exit !(x < y) }'; then best_theirs=$b; fi
done
best=$(awk -v a="$best_ours" -v b="$best_theirs" 'BEGIN { printf "%.3f", a / b }')
# shellcheck disable=SC2086  # the list of ratios splits into words
paired=$(median $ratios)
verdict="meets target (<= 0.2)"
status=0
if awk -v t="$paired" 'BEGIN { exit !(t > 0.2) }'; then
  verdict="MISSES target (<= 0.2)"
  status=1
fi
printf '%-6s %-40s %9s %9s %6s %6s  %s\n' task "ours / theirs" "ours s" "theirs s" best paired verdict
printf '%-6s %-40s %9s %9s %6s %6s  %s\n' read "quorvin-convert HEX to BDF / hex2bdf" "$best_ours" \
  "$best_theirs" "$best" "$paired" "$verdict"
exit $status
