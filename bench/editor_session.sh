# Sourced by the editor's benchmarks: a private Xvfb and an empty home in
# a temporary directory, removed at exit, and the timing helpers.
#   bench_editor_session NAME   sets tmp, DISPLAY, HOME and TMPDIR
#   seconds CMD...              the wall time of one run of CMD
#   smaller A B                 the smaller of two times (B may be empty)

bench_editor_session() {
  bench_name=$1
  tmp=$(mktemp -d)
  . scripts/xvfb.sh
  trap 'stop_private_xvfb; rm -rf "$tmp"' EXIT
  start_private_xvfb "$tmp" || { echo "$bench_name: Xvfb did not start" >&2; exit 1; }
  export DISPLAY="$xvfb_display"
  mkdir -p "$tmp/home"
  export HOME="$tmp/home"
  export TMPDIR="$tmp"
}

seconds() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "$bench_name: failed: $*" >&2; return 1; }
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}

smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
