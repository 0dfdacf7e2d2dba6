#!/usr/bin/env bash
# The editor's OpenType import of DejaVu Sans at 12 points and 75 dpi (File
# → Import → TrueType Font from the chosen file to the font in the editor,
# with the progress dialog, on a private Xvfb) against quorvin-convert
# reading the same file with the same options (the whole run, output to
# /dev/null).  The two take turns; each keeps its best time.  Target: the
# import costs at most 1.2 times the converter.  Run by bench/run.
set -euo pipefail
cd "$(dirname "$0")/.."

release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
converter="$release/tools/quorvin-convert"
importer="$release/bench/quorvin-bench-app-otf-import"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
turns=7
[ -r "$font" ] || { echo "app_otf: $font missing (fonts-dejavu-core)" >&2; exit 1; }
for program in "$converter" "$importer"; do
  [ -x "$program" ] || { echo "app_otf: $program is missing (run bench/run)" >&2; exit 1; }
done

. bench/editor_session.sh
bench_editor_session app_otf
# The import names the editor after the file: a copy in the temporary directory.
cp "$font" "$tmp/DejaVuSans.ttf"


read_best="" import_best="" glyphs=""
for ((i = 0; i < turns; i++)); do
  read_best=$(smaller "$(seconds "$converter" -q -ps 12 -hres 75 -vres 75 --platform 3 \
    --encoding 1 "$tmp/DejaVuSans.ttf")" "$read_best")
  read -r glyphs import_time < <("$importer" "$tmp/DejaVuSans.ttf" 12 75 3)
  import_best=$(smaller "$import_time" "$import_best")
done
ratio=$(awk -v a="$import_best" -v b="$read_best" 'BEGIN { printf "%.3f", a / b }')
verdict="meets target"
status=0
if awk -v r="$ratio" 'BEGIN { exit !(r > 1.2) }'; then verdict="MISSES (<= 1.2)"; status=1; fi
printf '%-34s %10s %10s %8s  %s\n' measurement "quorvin s" "base s" ratio verdict
printf '%-34s %10s %10s %8s  %s\n' "OpenType import ($glyphs glyphs)" "$import_best" "$read_best" \
  "$ratio" "$verdict"
exit $status
