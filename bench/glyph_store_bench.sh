#!/usr/bin/env bash
# Glyph storage benchmark on GNU Unifont (hex2bdf's BDF, about 57,000
# glyphs, and bdftopcf's PCF of it), each judged against a base measured in
# the same run:
#   PCF read:    quorvin-convert summarising the PCF against FreeType
#                opening it and loading every glyph; time <= 0.6.
#   PCF memory:  the same two runs' peak resident memory; <= 1.0.
#   BDF memory:  quorvin-convert summarising the BDF against FreeType
#                opening and loading it; peak memory <= 0.5.
#   BDF read:    quorvin-convert summarising the BDF against a count of the
#                newlines of the mapped file (quorvin-bench-count-newlines),
#                the floor of a reader that looks at every line; time <= 2.0.
#                The reader alone (quorvin-bench-read-font) is shown beside.
# Each pair runs 5 times (QUORVIN_BENCH_RUNS overrides), the two sides
# taking turns; judged is the median over the rounds of the ratio of the two
# runs of one round (they see the same load).  Peak memory is GNU time's
# maximum resident set size (%M).
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
mkdir -p "$data"
ft_load="$release/bench/quorvin-bench-ft-load"
count_newlines="$release/bench/quorvin-bench-count-newlines"
read_font="$release/bench/quorvin-bench-read-font"
converter="$release/tools/quorvin-convert"
runs=${QUORVIN_BENCH_RUNS:-5}
time_out=$(mktemp)
trap 'rm -f "$time_out"' EXIT

command -v bdftopcf >/dev/null || { echo "glyph_store_bench: bdftopcf is missing (package xfonts-utils)" >&2; exit 1; }
. "$(dirname "$0")/unifont.sh"
bench_unifont "$data" glyph_store_bench
pcf="$data/unifont.pcf"
if [ ! -s "$pcf" ] || [ "$pcf" -ot "$unifont" ]; then
  bdftopcf -o "$pcf.tmp.$$" "$unifont"
  mv "$pcf.tmp.$$" "$pcf"
fi

# run_once CMD...: runs CMD once; sets run_time (seconds) and run_mem (KB).
run_once() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$time_out" "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  run_mem=$(tail -n 1 "$time_out")
  run_time=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }')
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

status=0
printf '%-10s %-44s %9s %9s %8s %8s %6s %6s  %s\n' task "ours / base" "ours s" "base s" \
  "ours KB" "base KB" time mem verdict
# measure TASK LABEL KIND TARGET JUDGED "OURS..." "BASE...": KIND is time or
# mem, the ratio judged against TARGET; JUDGED 0 prints the pair only.
measure() {
  local task=$1 label=$2 kind=$3 target=$4 judged=$5 ours=$6 base=$7
  local times="" mems="" ours_times="" base_times="" ours_mems="" base_mems=""
  local round a_time a_mem
  for ((round = 0; round < runs; round++)); do
    # shellcheck disable=SC2086  # the commands split into words
    run_once $base
    local b_time=$run_time b_mem=$run_mem
    # shellcheck disable=SC2086
    run_once $ours
    a_time=$run_time a_mem=$run_mem
    times+=" $(awk -v a="$a_time" -v b="$b_time" 'BEGIN { printf "%.4f", a / b }')"
    mems+=" $(awk -v a="$a_mem" -v b="$b_mem" 'BEGIN { printf "%.4f", a / b }')"
    ours_times+=" $a_time" base_times+=" $b_time" ours_mems+=" $a_mem" base_mems+=" $b_mem"
  done
  local time_ratio mem_ratio ratio verdict
  # shellcheck disable=SC2086  # the lists split into words
  time_ratio=$(median $times) mem_ratio=$(median $mems)
  ratio=$time_ratio
  [ "$kind" = mem ] && ratio=$mem_ratio
  if [ "$judged" = 0 ]; then
    verdict="(shown beside)"
  elif awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r > t) }'; then
    verdict="MISSES target ($kind <= $target)"
    status=1
  else
    verdict="meets target ($kind <= $target)"
  fi
  # shellcheck disable=SC2086
  printf '%-10s %-44s %9s %9s %8s %8s %6s %6s  %s\n' "$task" "$label" \
    "$(median $ours_times)" "$(median $base_times)" "$(median $ours_mems | cut -d. -f1)" \
    "$(median $base_mems | cut -d. -f1)" "$time_ratio" "$mem_ratio" "$verdict"
}
measure pcf.read "quorvin-convert PCF / FreeType load" time 0.6 1 \
  "$converter -q $pcf" "$ft_load $pcf"
measure pcf.mem "quorvin-convert PCF / FreeType load" mem 1.0 1 \
  "$converter -q $pcf" "$ft_load $pcf"
measure bdf.mem "quorvin-convert BDF / FreeType load" mem 0.5 1 \
  "$converter -q $unifont" "$ft_load $unifont"
measure bdf.read "quorvin-convert BDF / mapped newline count" time 2.0 1 \
  "$converter -q $unifont" "$count_newlines $unifont"
measure bdf.read "bdfLoadFont alone / mapped newline count" time 2.0 0 \
  "$read_font $unifont" "$count_newlines $unifont"
exit $status
