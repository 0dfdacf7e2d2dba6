#!/usr/bin/env bash
# Editor benchmark, on a private Xvfb:
#   1. From the start of quorvin with GNU Unifont (BDF made by hex2bdf) on
#      the command line to the first page drawn, against the time
#      quorvin-convert takes to read the same font.  Target: ratio <= 1.5.
#   2. What the progress dialog costs a load of the same font in the
#      editor's process, against a load without a callback.  Target: <= 1.10.
# Best of several runs each.  Run by bench/run (QUORVIN_RELEASE_DIR,
# QUORVIN_BENCH_DATA).
set -euo pipefail
cd "$(dirname "$0")/.."

release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
data="${QUORVIN_BENCH_DATA:-$release/bench-data}"
editor="$release/app/quorvin"
converter="$release/tools/quorvin-convert"
progress="$release/bench/quorvin-bench-app-progress"
runs=15
mkdir -p "$data"
for program in "$editor" "$converter" "$progress"; do
  [ -x "$program" ] || { echo "app_bench: $program is missing (run bench/run)" >&2; exit 1; }
done

. bench/unifont.sh
bench_unifont "$data" app_bench

. bench/editor_session.sh
bench_editor_session app_bench


# The converter and the editor take turns, so that both meet the same
# load of the machine; the best run of each counts.
status=0
read_time=""
first_page=""
for ((i = 0; i < runs; i++)); do
  read_time=$(smaller "$(seconds "$converter" -q "$unifont")" "$read_time")
  first_page=$(smaller "$(seconds env QUORVIN_EXIT_ON_FIRST_PAGE=1 "$editor" "$unifont")" \
    "$first_page")
done
ratio=$(awk -v a="$first_page" -v b="$read_time" 'BEGIN { printf "%.3f", a / b }')
verdict="meets target"
if awk -v r="$ratio" 'BEGIN { exit !(r > 1.5) }'; then verdict="MISSES (<= 1.5)"; status=1; fi
printf '%-34s %10s %10s %8s  %s\n' measurement "quorvin s" "base s" ratio verdict
printf '%-34s %10s %10s %8s  %s\n' "start to first page (Unifont)" "$first_page" "$read_time" \
  "$ratio" "$verdict"

read -r glyphs plain with_dialog cost < <("$progress" "$unifont" "$runs")
verdict="meets target"
if awk -v r="$cost" 'BEGIN { exit !(r > 1.10) }'; then verdict="MISSES (<= 1.10)"; status=1; fi
printf '%-34s %10s %10s %8s  %s\n' "load with progress dialog ($glyphs)" "$with_dialog" "$plain" \
  "$cost" "$verdict"
exit $status
