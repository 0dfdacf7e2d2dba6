#!/usr/bin/env bash
# Importing DejaVu Sans at 12 points and 75 dpi against a bare FreeType loop
# that renders the same glyphs with the same flags, measured side by side:
# the two programs take turns, each keeps its fastest round, and the import
# may cost at most 1.2 times the loop.
set -euo pipefail
dir="${QUORVIN_RELEASE_DIR:-build-release}/bench"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -r "$font" ] || { echo "otf: $font missing (fonts-dejavu-core)"; exit 1; }
import_best="" loop_best=""
for turn in 1 2 3 4 5; do
  read -r import_time import_glyphs < <("$dir/quorvin-bench-otf-import" "$font" 12 75 20)
  read -r loop_time loop_glyphs < <("$dir/quorvin-bench-ft-render-loop" "$font" 12 75 20 2>/dev/null)
  if [ -z "$import_best" ] || awk "BEGIN{exit !($import_time < $import_best)}"; then import_best=$import_time; fi
  if [ -z "$loop_best" ] || awk "BEGIN{exit !($loop_time < $loop_best)}"; then loop_best=$loop_time; fi
done
if [ "$import_glyphs" != "$loop_glyphs" ]; then
  echo "otf: the import made $import_glyphs glyphs, the loop rendered $loop_glyphs"
  exit 1
fi
ratio=$(awk "BEGIN{printf \"%.3f\", $import_best / $loop_best}")
echo "otf import of DejaVu Sans, 12 pt, 75 dpi, $import_glyphs glyphs: import ${import_best}s, bare FreeType ${loop_best}s, ratio $ratio (limit 1.2)"
awk "BEGIN{exit !($ratio <= 1.2)}"
