#!/usr/bin/env bash
# OpenType bitmap export benchmark: `quorvin-convert FONT out.otb` against
# `fonttosfnt -o out.otb FONT` on GNU Unifont in BDF form.  Best of 3 wall
# times each; the target is a ratio of at most 0.5.  Also prints the two
# files' sizes.  Run by bench/run, which sets QUORVIN_RELEASE_DIR and
# QUORVIN_BENCH_DATA; the font is made there when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

. bench/converter.sh
bench_converter otb_bench fonttosfnt hex2bdf awk

. bench/unifont.sh
bench_unifont "$data" otb_bench
# fonttosfnt crashes on the empty COPYRIGHT property hex2bdf writes: both
# programs get a copy that has a notice.
font="$data/unifont-notice.bdf"
if [ ! -s "$font" ]; then
  sed 's/^COPYRIGHT ""$/COPYRIGHT "GNU Unifont"/' "$unifont" >"$font.tmp" && mv "$font.tmp" "$font"
fi

# Wall time of one run of a command in microseconds, left in $elapsed.
time_once() {
  local start=${EPOCHREALTIME/[.,]/}
  "$@" >/dev/null 2>&1 || { echo "otb_bench: failed: $*" >&2; exit 1; }
  local end=${EPOCHREALTIME/[.,]/}
  elapsed=$((10#$end - 10#$start))
}

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
ours="" theirs=""
# The two commands take turns so that both see the same machine load.
for _ in 1 2 3; do
  time_once "$convert" -q "$font" "$out/ours.otb"
  if [ -z "$ours" ] || [ "$elapsed" -lt "$ours" ]; then ours=$elapsed; fi
  time_once fonttosfnt -o "$out/theirs.otb" "$font"
  if [ -z "$theirs" ] || [ "$elapsed" -lt "$theirs" ]; then theirs=$elapsed; fi
done
awk -v a="$ours" -v b="$theirs" -v t="$target" \
  -v sa="$(stat -c %s "$out/ours.otb")" -v sb="$(stat -c %s "$out/theirs.otb")" 'BEGIN {
  r = a / b
  printf "%-22s quorvin-convert FONT out.otb %8.1f ms   fonttosfnt %8.1f ms   ratio %.2f (target <= %s: %s)\n",
    "unifont.bdf", a / 1000, b / 1000, r, t, (r <= t ? "meets" : "MISSES")
  printf "%-22s file size %d bytes   fonttosfnt %d bytes   ratio %.2f\n", "", sa, sb, sa / sb
  exit (r <= t ? 0 : 1)
}'
