#!/usr/bin/env bash
# TrueType export benchmark: `quorvin-convert FONT out.ttf` (reading, tracing
# the outlines, building the strike and writing) against
# `quorvin-convert FONT` (reading and the summary) on GNU Unifont in BDF
# form (about 57,000 glyphs).  The target is a ratio of at most 3.  Each
# side runs 3 times (QUORVIN_BENCH_RUNS overrides), the sides taking turns;
# printed are the ratio of the best times and the median over the rounds of
# the ratio of one round's two runs, on which the target is judged (runs of
# one round see the same load from other processes).  Also prints the
# file's size.  Run by bench/run, which sets QUORVIN_RELEASE_DIR and
# QUORVIN_BENCH_DATA; the font is made there when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

. bench/converter.sh
bench_converter ttf_bench hex2bdf awk
target=3
runs=${QUORVIN_BENCH_RUNS:-3}

. bench/unifont.sh
bench_unifont "$data" ttf_bench

# Wall time of one run of a command in microseconds, left in $elapsed.
time_once() {
  local start=${EPOCHREALTIME/[.,]/}
  "$@" >/dev/null 2>&1 || { echo "ttf_bench: failed: $*" >&2; exit 1; }
  local end=${EPOCHREALTIME/[.,]/}
  elapsed=$((10#$end - 10#$start))
}

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
reads=() exports=()
for _ in $(seq "$runs"); do
  time_once "$convert" -q "$unifont"
  reads+=("$elapsed")
  time_once "$convert" -q "$unifont" "$out/unifont.ttf"
  exports+=("$elapsed")
done
awk -v reads="${reads[*]}" -v exports="${exports[*]}" -v t="$target" \
  -v size="$(stat -c %s "$out/unifont.ttf")" 'BEGIN {
  n = split(reads, r, " "); split(exports, e, " ")
  best_r = r[1]; best_e = e[1]
  for (i = 1; i <= n; i++) {
    if (r[i] < best_r) best_r = r[i]
    if (e[i] < best_e) best_e = e[i]
    ratio[i] = e[i] / r[i]
  }
  # The median of the rounds ratios (insertion sort: a handful of rounds).
  for (i = 2; i <= n; i++)
    for (j = i; j > 1 && ratio[j - 1] > ratio[j]; j--) { x = ratio[j]; ratio[j] = ratio[j - 1]; ratio[j - 1] = x }
  median = n % 2 ? ratio[(n + 1) / 2] : (ratio[n / 2] + ratio[n / 2 + 1]) / 2
  printf "%-22s quorvin-convert FONT out.ttf %8.1f ms   reading %8.1f ms   best ratio %.2f   median ratio %.2f (target <= %s: %s)\n",
    "unifont.bdf", best_e / 1000, best_r / 1000, best_e / best_r, median, t, (median <= t ? "meets" : "MISSES")
  printf "%-22s file size %d bytes\n", "", size
  exit (median <= t ? 0 : 1)
}'
