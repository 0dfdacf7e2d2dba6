#!/usr/bin/env bash
# Imports and exports through the editor, on a private Xvfb, against
# quorvin-convert on the same file in the same run (best of several runs,
# taking turns):
#   1. the console import of a Debian console font (Lat15-Terminus16.psf.gz)
#      in the editor's process, against the converter reading it;
#   2. the HEX export of GNU Unifont in the editor's process, against the
#      library writing the same file the same way, in turns in that process.
# Target: ratio <= 1.2 each.  Run by bench/run (QUORVIN_RELEASE_DIR,
# QUORVIN_BENCH_DATA).
set -euo pipefail
cd "$(dirname "$0")/.."

release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
data="${QUORVIN_BENCH_DATA:-$release/bench-data}"
converter="$release/tools/quorvin-convert"
impexp="$release/bench/quorvin-bench-app-impexp"
runs=9
mkdir -p "$data"
for program in "$converter" "$impexp"; do
  [ -x "$program" ] || { echo "impexp_bench: $program is missing (run bench/run)" >&2; exit 1; }
done
console="${QUORVIN_CONSOLE_FONT:-/usr/share/consolefonts/Lat15-Terminus16.psf.gz}"
[ -r "$console" ] || { echo "impexp_bench: no console font $console (package console-setup-linux)" >&2; exit 1; }

. bench/unifont.sh
bench_unifont "$data" impexp_bench

. bench/editor_session.sh
bench_editor_session impexp_bench

report() {  # name editor base
  local ratio verdict="meets target"
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.3f", a / b }')
  if awk -v r="$ratio" 'BEGIN { exit !(r > 1.2) }'; then verdict="MISSES (<= 1.2)"; status=1; fi
  printf '%-34s %10s %10s %8s  %s\n' "$1" "$2" "$3" "$ratio" "$verdict"
}

status=0
cp "$console" "$tmp/console.psf.gz"
read_console="" import_console=""
export_hex="" write_unifont=""
for ((i = 0; i < runs; i++)); do
  read_console=$(smaller "$(seconds "$converter" -q "$tmp/console.psf.gz")" "$read_console")
  import_console=$(smaller "$("$impexp" console "$tmp/console.psf.gz" 3)" "$import_console")
done
read -r write_unifont export_hex < <("$impexp" hex "$unifont" 7)
printf '%-34s %10s %10s %8s  %s\n' measurement "quorvin s" "base s" ratio verdict
report "console import (Lat15-Terminus16)" "$import_console" "$read_console"
report "HEX export (Unifont)" "$export_hex" "$write_unifont"
exit $status
