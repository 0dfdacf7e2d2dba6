#!/usr/bin/env bash
# gzip output on GNU Unifont (hex2bdf's BDF, about 57,000 glyphs): the size
# of quorvin-convert's .bdf.gz and .pcf.gz against zlib's default level on
# the same plain bytes (quorvin-bench-zlib-size, as quorvin wrote .gz files
# before); target <= 1.0.  The write times of the compressed and the plain
# output are shown beside it (the best of QUORVIN_BENCH_RUNS, 3 by
# default).  The reading of PCF.gz against FreeType is in pcf_bench.sh.
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
mkdir -p "$data"
converter="$release/tools/quorvin-convert"
zlib_size="$release/bench/quorvin-bench-zlib-size"
runs=${QUORVIN_BENCH_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/unifont.sh"
bench_unifont "$data" gzip_bench

# best_seconds CMD...: the shortest wall time of `runs` runs of CMD.
best_seconds() {
  local best="" start end t
  for ((round = 0; round < runs; round++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    t=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
    if [ -z "$best" ] || awk -v x="$t" -v y="$best" 'BEGIN { exit !(x < y) }'; then best=$t; fi
  done
  echo "$best"
}

status=0
printf '%-8s %11s %11s %6s %9s %9s  %s\n' output "ours B" "zlib -6 B" ratio "gz s" "plain s" verdict
for format in bdf pcf; do
  plain_s=$(best_seconds "$converter" -q "$unifont" "$work/font.$format")
  gz_s=$(best_seconds "$converter" -q "$unifont" "$work/font.$format.gz")
  if ! gzip -dc "$work/font.$format.gz" | cmp -s - "$work/font.$format"; then
    echo "gzip_bench: $format.gz does not read back to the plain output" >&2
    exit 1
  fi
  ours=$(stat -c %s "$work/font.$format.gz")
  zlib=$("$zlib_size" "$work/font.$format")
  ratio=$(awk -v a="$ours" -v b="$zlib" 'BEGIN { printf "%.3f", a / b }')
  verdict="meets target (<= 1.0)"
  if [ "$ours" -gt "$zlib" ]; then
    verdict="MISSES target (<= 1.0)"
    status=1
  fi
  printf '%-8s %11s %11s %6s %9s %9s  %s\n' "$format.gz" "$ours" "$zlib" "$ratio" "$gz_s" "$plain_s" "$verdict"
done
exit $status
