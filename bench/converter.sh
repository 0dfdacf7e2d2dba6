# Sourced by the benches that time quorvin-convert against another tool.
# bench_converter NAME TOOL...: sets release, data (made), convert and
# target (0.5), and exits with a message naming NAME when the converter or
# one of the TOOLs is missing.
bench_converter() {
  local name=$1 tool
  shift
  release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
  data="${QUORVIN_BENCH_DATA:-$release/bench-data}"
  convert="$release/tools/quorvin-convert"
  target=0.5
  if [ ! -x "$convert" ]; then
    echo "$name: $convert is missing (run bench/run)" >&2
    exit 1
  fi
  mkdir -p "$data"
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing" >&2; exit 1; }
  done
}
