#!/usr/bin/env bash
# Font editor undo benchmark: with GNU Unifont (hex2bdf of unifont.hex)
# shown in an XvorlFontGrid on a private Xvfb, undoing an insert of 1,000
# glyphs near the start of the font must cost at most twice the insert
# itself (both drawn and synced).  Also prints the memory that the step of
# a 1,000-glyph paste holds.
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
mkdir -p "$data"
undo="$release/bench/quorvin-bench-fgrid-undo"
if [ ! -x "$undo" ]; then
  echo "undo_bench: $undo was not built (the widgets need Motif)" >&2
  exit 1
fi

. "$(dirname "$0")/unifont.sh"
bench_unifont "$data" undo_bench

. "$(dirname "$0")/../scripts/xvfb.sh"
tmp=$(mktemp -d)
trap 'stop_private_xvfb; rm -rf "$tmp"' EXIT
start_private_xvfb "$tmp" || { echo "undo_bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY="$xvfb_display"

echo "$(basename "$unifont"): undo of a 1,000-glyph insert against the insert"
"$undo" "$unifont"
