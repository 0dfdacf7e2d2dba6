#!/usr/bin/env bash
# Font grid benchmark: with GNU Unifont (hex2bdf of unifont.hex, about
# 57,000 glyphs) loaded in an XvorlFontGrid on a private Xvfb, paging through
# every page of the encoded view (each page drawn and synced) must cost at
# most twice a base that does not move with the reader: each page's glyph
# bitmap bytes sent as one image and one XSync round trip.  Prints the
# ratios to that base and to reading the font.
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
mkdir -p "$data"
paging="$release/bench/quorvin-bench-fgrid-paging"
if [ ! -x "$paging" ]; then
  echo "fgrid_bench: $paging was not built (the widgets need Motif)" >&2
  exit 1
fi

. "$(dirname "$0")/unifont.sh"
bench_unifont "$data" fgrid_bench

. "$(dirname "$0")/../scripts/xvfb.sh"
tmp=$(mktemp -d)
trap 'stop_private_xvfb; rm -rf "$tmp"' EXIT
start_private_xvfb "$tmp" || { echo "fgrid_bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY="$xvfb_display"

echo "$(basename "$unifont"): paging the encoded view against reading"
"$paging" "$unifont"
