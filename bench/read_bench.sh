#!/usr/bin/env bash
# Read benchmark: reading and summarising a BDF font against FreeType
# opening the same file and loading and rendering every glyph.
#   Fonts: GNU Unifont made into BDF by hex2bdf (about 57,000 glyphs, 9 MB)
#          and a generated font with 65,536 glyphs.
#   Targets: wall time ratio <= 0.5, peak memory ratio <= 1.0.
# Each side runs 3 times (QUORVIN_BENCH_RUNS overrides), the sides taking
# turns.  Wall time is taken around each run with microsecond resolution
# (EPOCHREALTIME); peak memory is GNU time's maximum resident set size (%M).
# Printed: the ratio of the best times, and the median over the rounds of
# the ratio of the two runs of one round.  The time target is judged on the
# latter: runs of one round see the same load from other processes, while
# the best of a few runs each can catch a quiet moment for one side only.
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
mkdir -p "$data"

ft_load="$release/bench/quorvin-bench-ft-load"
read_font="$release/bench/quorvin-bench-read-font"
converter="$release/tools/quorvin-convert"
runs=${QUORVIN_BENCH_RUNS:-3}
time_out=$(mktemp)
trap 'rm -f "$time_out"' EXIT

# --- fonts -----------------------------------------------------------------
. "$(dirname "$0")/unifont.sh"
bench_unifont "$data" read_bench
. "$(dirname "$0")/generated.sh"
bench_generated "$data" read_bench "$release"

# --- what reads our side -----------------------------------------------------
# The targets are for the converter's summary; the reader alone is measured
# beside it (and stands in for the converter until that prints a summary).
sides=("reader")
if [ -x "$converter" ] && summary=$("$converter" -q "$generated" 2>/dev/null) &&
   [ -n "$summary" ]; then
  sides=("convert" "reader")
fi
side_command() {
  case $1 in
    convert) echo "$converter -q" ;;
    reader) echo "$read_font" ;;
  esac
}
side_label() {
  case $1 in
    convert) echo "quorvin-convert FONT" ;;
    reader) echo "bdfLoadFont alone" ;;
  esac
}

# run_once CMD...: runs CMD once and sets run_time (seconds) and run_mem (KB).
run_once() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$time_out" "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  run_mem=$(tail -n 1 "$time_out")
  run_time=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }')
}

# keep_best KEY: folds run_time/run_mem into best_time[KEY]/best_mem[KEY].
declare -A best_time best_mem
keep_best() {
  local key=$1
  if [ -z "${best_time[$key]:-}" ] ||
     awk -v a="$run_time" -v b="${best_time[$key]}" 'BEGIN { exit !(a < b) }'; then
    best_time[$key]=$run_time
  fi
  if [ -z "${best_mem[$key]:-}" ] || [ "$run_mem" -lt "${best_mem[$key]}" ]; then
    best_mem[$key]=$run_mem
  fi
}

# median VALUES...: the middle value (the mean of the two middle ones).
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Both sides must read the whole font: compare their glyph counts once.
check_counts() {
  local font=$1 theirs mine
  theirs=$("$ft_load" "$font")
  mine=$("$read_font" "$font")
  # FreeType's BDF driver counts one extra glyph for the default character.
  if [ "$mine" -ne "$theirs" ] && [ $((mine + 1)) -ne "$theirs" ]; then
    echo "read_bench: glyph counts differ for $font: ours $mine, FreeType $theirs" >&2
    return 1
  fi
  echo "$mine"
}

status=0
echo "$runs rounds; ratios are ours / FreeType's: time of the best runs, median of the"
echo "rounds' paired times (judged), peak memory of the smallest runs"
printf '%-20s %-21s %7s %9s %9s %9s %9s %6s %6s %6s  %s\n' font "our side" glyphs "ours s" \
  "FT s" "ours KB" "FT KB" time paired mem verdict
for font in "$unifont" "$generated"; do
  glyphs=$(check_counts "$font") || { status=1; continue; }
  best_time=() best_mem=()
  declare -A paired=()
  # The sides take turns, so that a change in the machine's load between
  # runs does not favour one of them.
  for ((round = 0; round < runs; round++)); do
    run_once "$ft_load" "$font"
    keep_best freetype
    ft_run_time=$run_time
    for side in "${sides[@]}"; do
      read -r -a command <<< "$(side_command "$side")"
      run_once "${command[@]}" "$font"
      keep_best "$side"
      paired[$side]+=" $(awk -v a="$run_time" -v b="$ft_run_time" 'BEGIN { printf "%.4f", a / b }')"
    done
  done
  ft_time=${best_time[freetype]} ft_mem=${best_mem[freetype]}
  for side in "${sides[@]}"; do
    our_time=${best_time[$side]} our_mem=${best_mem[$side]}
    time_ratio=$(awk -v a="$our_time" -v b="$ft_time" 'BEGIN { printf "%.3f", a / b }')
    # shellcheck disable=SC2086  # the list of ratios splits into words
    paired_ratio=$(median ${paired[$side]})
    mem_ratio=$(awk -v a="$our_mem" -v b="$ft_mem" 'BEGIN { printf "%.3f", a / b }')
    verdict="meets targets (time <= 0.5, memory <= 1.0)"
    if awk -v t="$paired_ratio" -v m="$mem_ratio" 'BEGIN { exit !(t > 0.5 || m > 1.0) }'; then
      verdict="MISSES targets (time <= 0.5, memory <= 1.0)"
      # The targets hold for what users run: the converter when it can
      # summarise, else the reader standing in for it.
      if [ "$side" = "${sides[0]}" ]; then status=1; fi
    fi
    printf '%-20s %-21s %7s %9s %9s %9s %9s %6s %6s %6s  %s\n' "$(basename "$font")" \
      "$(side_label "$side")" "$glyphs" "$our_time" "$ft_time" "$our_mem" "$ft_mem" \
      "$time_ratio" "$paired_ratio" "$mem_ratio" "$verdict"
  done
done
exit $status
