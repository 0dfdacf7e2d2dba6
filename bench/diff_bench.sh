#!/usr/bin/env bash
# Comparison benchmark on GNU Unifont (hex2bdf's BDF, about 57,000 glyphs):
#   quorvin-convert --diff of the font against a copy with one glyph
#   redrawn, against one read of the font (quorvin-convert summarising
#   it); target <= 2.5 (the comparison reads two fonts).
# Each side runs 3 times (QUORVIN_BENCH_RUNS overrides), the sides taking
# turns; the target is judged on the median over the rounds of the ratio of
# the two runs of one round (they see the same load), the ratio of the
# best runs is printed beside it.  The comparison must name exactly the
# glyph that was redrawn.
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
mkdir -p "$data"
converter="$release/tools/quorvin-convert"
runs=${QUORVIN_BENCH_RUNS:-3}
target=2.5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/unifont.sh"
bench_unifont "$data" diff_bench
edited="$work/edited.bdf"
# The first bitmap row of U+0041 inverted.
awk 'edit == 2 { $0 = "FF"; edit = 0 } edit == 1 && /^BITMAP/ { edit = 2 }
     /^ENCODING 65$/ { edit = 1 } { print }' "$unifont" >"$edited"

set +e
out=$("$converter" -q --diff "$unifont" "$edited")
diff_status=$?
set -e
titles=$(printf '%s\n' "$out" | grep -c '^U+' || true)
if [ "$diff_status" -ne 1 ] || [ "$titles" -ne 1 ] || ! printf '%s\n' "$out" | grep -q '^U+0041 '; then
  echo "diff_bench: --diff did not find exactly U+0041 (status $diff_status):" >&2
  printf '%s\n' "$out" | head -20 >&2
  exit 1
fi

# seconds CMD...: the wall time of one run of CMD, output discarded.
seconds() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

best_diff="" best_read="" ratios=""
for ((round = 0; round < runs; round++)); do
  b=$(seconds "$converter" -q "$unifont")
  a=$(seconds "$converter" -q --diff "$unifont" "$edited")
  ratios+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
  if [ -z "$best_diff" ] || awk -v x="$a" -v y="$best_diff" 'BEGIN { exit !(x < y) }'; then best_diff=$a; fi
  if [ -z "$best_read" ] || awk -v x="$b" -v y="$best_read" 'BEGIN { exit !(x < y) }'; then best_read=$b; fi
done
best=$(awk -v a="$best_diff" -v b="$best_read" 'BEGIN { printf "%.3f", a / b }')
# shellcheck disable=SC2086  # the list of ratios splits into words
paired=$(median $ratios)
status=0
verdict="meets target (<= $target)"
if awk -v t="$paired" -v m="$target" 'BEGIN { exit !(t > m) }'; then
  verdict="MISSES target (<= $target)"
  status=1
fi
printf '%-44s %9s %9s %6s %6s  %s\n' "--diff of Unifont / one read" "diff s" "read s" best paired verdict
printf '%-44s %9s %9s %6s %6s  %s\n' "unifont.bdf, one glyph redrawn" "$best_diff" "$best_read" "$best" \
  "$paired" "$verdict"
exit $status
