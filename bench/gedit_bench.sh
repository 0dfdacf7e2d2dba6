#!/usr/bin/env bash
# Glyph edit widget benchmark on a private Xvfb with a screen high enough
# for a 256 x 256 grid at pixel size 4: a 1,000-event stroke against an
# XSync round trip, a full redraw against one XFillRectangles per colour,
# rotations by key, and 200 undo steps (memory per step, time to undo all).
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
ops="$release/bench/quorvin-bench-gedit-ops"
if [ ! -x "$ops" ]; then
  echo "gedit_bench: $ops was not built (the widgets need Motif)" >&2
  exit 1
fi

. "$(dirname "$0")/../scripts/xvfb.sh"
tmp=$(mktemp -d)
trap 'stop_private_xvfb; rm -rf "$tmp"' EXIT
start_private_xvfb "$tmp" 2400x4400x24 || { echo "gedit_bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY="$xvfb_display"
"$ops"
