#!/usr/bin/env bash
# Editing benchmark: the glyph-list operations (copy + replace of all glyphs,
# insert of a 1,000-glyph list at code 0, delete of a 10,000-code range) and
# the font-wide transforms (rotate 30, shear 20, embolden), each as a ratio
# to the time reading the font takes in the same run, on two fonts: GNU
# Unifont in BDF form (character cells of two sizes) and the generated
# proportional font of the read benchmark (a box size that changes from
# glyph to glyph).  Run by bench/run, which sets QUORVIN_RELEASE_DIR and
# QUORVIN_BENCH_DATA; the fonts are made there when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
data="${QUORVIN_BENCH_DATA:-$release/bench-data}"
ops="$release/bench/quorvin-bench-edit-ops"
mkdir -p "$data"

if [ ! -x "$ops" ]; then
  echo "edit_bench: $ops is missing (run bench/run)" >&2
  exit 1
fi

. bench/unifont.sh
bench_unifont "$data" edit_bench
. bench/generated.sh
bench_generated "$data" edit_bench "$release"

status=0
for font in "$unifont" "$generated"; do
  "$ops" "$font" || status=1
done
exit $status
