#!/usr/bin/env bash
# Start-up benchmark: `quorvin-convert --version` against the program
# `true`, 200 runs of each, taking turns, best of 5 rounds; the target is a
# ratio of at most 2.0.  Also checks that no X library is loaded for
# --version or for a file conversion (LD_DEBUG=libs): the X server part is a
# module loaded only for --server-font.  Run by bench/run, which sets
# QUORVIN_RELEASE_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

. bench/converter.sh
bench_converter startup_bench
true_program=$(command -v -p true)
# The program, not the shell's builtin.
[ -x /bin/true ] && true_program=/bin/true

runs=200
# Wall time of `runs` runs of a command in microseconds, left in $elapsed.
time_runs() {
  local start=${EPOCHREALTIME/[.,]/} i
  for ((i = 0; i < runs; ++i)); do "$@" >/dev/null 2>&1; done
  local end=${EPOCHREALTIME/[.,]/}
  elapsed=$((10#$end - 10#$start))
}

ours="" theirs=""
for _ in 1 2 3 4 5; do
  time_runs "$convert" --version
  if [ -z "$ours" ] || [ "$elapsed" -lt "$ours" ]; then ours=$elapsed; fi
  time_runs "$true_program"
  if [ -z "$theirs" ] || [ "$elapsed" -lt "$theirs" ]; then theirs=$elapsed; fi
done

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
x_libraries=0
for args in "--version" "samples/fixed-8x13.bdf $out/out.pcf"; do
  # shellcheck disable=SC2086
  if LD_DEBUG=libs "$convert" $args 2>&1 >/dev/null | grep -E 'calling init: .*lib(X11|Xmu|Xt|xcb)' >&2; then
    echo "startup_bench: quorvin-convert $args loads an X library" >&2
    x_libraries=1
  fi
done

awk -v a="$ours" -v b="$theirs" -v n="$runs" -v x="$x_libraries" 'BEGIN {
  r = a / b
  printf "%-22s quorvin-convert --version %8.3f ms   true %8.3f ms   ratio %.2f (target <= 2.0: %s)\n",
    "start-up", a / n / 1000, b / n / 1000, r, (r <= 2.0 ? "meets" : "MISSES")
  printf "%-22s X libraries loaded for --version or a conversion: %s\n", "", (x ? "SOME" : "none")
  exit (r <= 2.0 && !x ? 0 : 1)
}'
