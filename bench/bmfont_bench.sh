#!/usr/bin/env bash
# BMFont benchmark: writing GNU Unifont (as BDF, about 57,000 glyphs) as a
# BMFont text descriptor and its one PNG page, against reading the BDF, in
# one process (quorvin-bench-bmfont-write, best of 3 each); the target is a
# ratio of at most 3.  The files written are read back and must hold every
# glyph.  Run by bench/run, which sets QUORVIN_RELEASE_DIR and
# QUORVIN_BENCH_DATA.
set -euo pipefail
cd "$(dirname "$0")/.."

release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
data="${QUORVIN_BENCH_DATA:-$release/bench-data}"
program="$release/bench/quorvin-bench-bmfont-write"
[ -x "$program" ] || { echo "bmfont_bench: $program is missing (run bench/run)" >&2; exit 1; }
mkdir -p "$data"
. bench/unifont.sh
bench_unifont "$data" bmfont_bench

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
read -r read_ms write_ms glyphs back < <("$program" "$unifont" "$out" 3)
[ "$glyphs" = "$back" ] || { echo "bmfont_bench: $glyphs glyphs written, $back read back" >&2; exit 1; }
page=$(stat -c %s "$out/font_0.png")
awk -v r="$read_ms" -v w="$write_ms" -v g="$glyphs" -v p="$page" 'BEGIN {
  ratio = w / r
  printf "unifont.bdf (%d glyphs)  read BDF %8.1f ms   write BMFont %8.1f ms (page %d bytes)   ratio %.2f (target <= 3: %s)\n",
    g, r, w, p, ratio, ratio <= 3 ? "met" : "MISSED"
  exit ratio <= 3 ? 0 : 1
}'
