# Sourced by the benchmarks: bench_unifont DATA_DIR BENCHMARK sets `unifont`
# to GNU Unifont as BDF in DATA_DIR, made once by unifont-bin's hex2bdf
# from Debian's unifont.hex (plain or gzip-compressed).
bench_unifont() {
  local data=$1 name=$2 hex=/usr/share/unifont/unifont.hex
  unifont="$data/unifont.bdf"
  [ -s "$unifont" ] && return 0
  command -v hex2bdf >/dev/null || { echo "$name: hex2bdf is missing (package unifont-bin)" >&2; return 1; }
  if [ -r "$hex" ]; then
    hex2bdf <"$hex" >"$unifont.tmp.$$"
  elif [ -r "$hex.gz" ]; then
    gzip -dc "$hex.gz" | hex2bdf >"$unifont.tmp.$$"
  else
    echo "$name: $hex is missing (package unifont)" >&2
    return 1
  fi
  mv "$unifont.tmp.$$" "$unifont"
}
