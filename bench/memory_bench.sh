#!/usr/bin/env bash
# Memory benchmark: the peak resident memory of quorvin-convert refusing
# input past its limit of 256 MB: /dev/zero, an endless pipe (yes), and
# 300 MB of zeros compressed with gzip, xz, bzip2 and zstd (decompression
# bombs of a few hundred kilobytes).
#   Target: peak memory (GNU time's %M) <= 300 MB (307200 KB) each: the
#   limit plus one read buffer, never a copy of the buffer to grow it.
# Each input is refused with exit status 1 and "input larger than 256 MB".
set -euo pipefail
. "$(dirname "$0")/converter.sh"
bench_converter memory_bench gzip xz bzip2 zstd yes
target_kb=307200

bombs="$data/memory-bench"
mkdir -p "$bombs"
for tool in gzip xz bzip2 zstd; do
  case $tool in
    gzip) ext=gz ;;
    xz) ext=xz ;;
    bzip2) ext=bz2 ;;
    zstd) ext=zst ;;
  esac
  bomb="$bombs/zeros.$ext"
  if [ ! -s "$bomb" ]; then
    head -c 314572800 /dev/zero | "$tool" -c -1 >"$bomb.tmp.$$"
    mv "$bomb.tmp.$$" "$bomb"
  fi
done

time_out=$(mktemp)
trap 'rm -f "$time_out"' EXIT
status=0
printf '%-28s %10s %6s  %s\n' input "peak KB" exit verdict
# measure LABEL COMMAND: runs COMMAND (a shell command line) under GNU time.
measure() {
  local label=$1 command=$2 code=0 peak verdict
  /usr/bin/time -f '%M' -o "$time_out" sh -c "$command" >/dev/null 2>"$time_out.err" || code=$?
  peak=$(tail -n 1 "$time_out")
  verdict="meets target (<= $target_kb KB)"
  if ! grep -q "input larger than 256 MB" "$time_out.err"; then
    verdict="WRONG: not refused at the limit ($(head -c 200 "$time_out.err"))"
    status=1
  elif [ "$peak" -gt "$target_kb" ]; then
    verdict="MISSES target (<= $target_kb KB)"
    status=1
  fi
  rm -f "$time_out.err"
  printf '%-28s %10s %6s  %s\n' "$label" "$peak" "$code" "$verdict"
}
# GNU time measures the shell and its children: the largest one counts, the
# converter.
measure "/dev/zero" "exec $convert /dev/zero"
measure "yes | quorvin-convert -" "yes | $convert -"
for bomb in "$bombs"/zeros.*; do
  measure "$(basename "$bomb") (300 MB of 0)" "exec $convert $bomb"
done
exit $status
