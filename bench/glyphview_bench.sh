#!/usr/bin/env bash
# A full redraw of the glyph editor's bitmap in the editor's process on a
# private 1280x1024 Xvfb: a 200 x 200 glyph in the scrolled window against
# a 64 x 64 one whose cells all fit, at the same pixel size (the one the
# editor fits the 64 x 64 glyph to from the default pixel size 10).  Target: the
# large glyph's redraw at most 1.5 times the small one's (the cost follows
# the cells on the screen, not the glyph).  Also reported: the bytes and
# requests each redraw sends to the X server.
# Run by bench/run (QUORVIN_RELEASE_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
viewer="$release/bench/quorvin-bench-app-glyph-view"
[ -x "$viewer" ] || { echo "glyphview_bench: $viewer is missing (run bench/run)" >&2; exit 1; }

. bench/editor_session.sh
bench_editor_session glyphview_bench

small="" large="" small_bytes="" large_bytes="" small_requests="" large_requests=""
small_cells="" large_cells="" large_shown=""
for ((i = 0; i < 3; i++)); do
  { read -r st sb sr sc _ _; read -r lt lb lr lc ls pixel_size; } < <("$viewer" "$tmp" 0 20)
  small=$(smaller "$st" "$small")
  large=$(smaller "$lt" "$large")
  small_bytes=$sb large_bytes=$lb small_requests=$sr large_requests=$lr
  small_cells=$sc large_cells=$lc large_shown=$ls
done
ratio=$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.2f", a / b }')
status=0
verdict="meets target"
if awk -v r="$ratio" 'BEGIN { exit !(r > 1.5) }'; then verdict="MISSES (<= 1.50)"; status=1; fi
printf '%-40s %10s %9s %9s %8s\n' measurement seconds bytes requests cells
printf '%-40s %10s %9s %9s %8s\n' "64 x 64 glyph, all on the screen" "$small" "$small_bytes" \
  "$small_requests" "$small_cells"
printf '%-40s %10s %9s %9s %8s\n' "200 x 200 glyph, scrolled (~$large_shown shown)" "$large" \
  "$large_bytes" "$large_requests" "$large_cells"
printf '%-40s %10s  %s\n' "ratio (pixel size $pixel_size)" "$ratio" "$verdict"
exit $status
