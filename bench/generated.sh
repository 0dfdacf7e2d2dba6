# Sourced by the benchmarks: bench_generated DATA_DIR BENCHMARK RELEASE_DIR
# sets `generated` to the synthetic proportional font of 65,536 glyphs
# (widths 4 to 19, heights 16 to 18, changing from glyph to glyph) in
# DATA_DIR, made once by quorvin-bench-gen-font of the release build.
bench_generated() {
  local data=$1 name=$2 gen="$3/bench/quorvin-bench-gen-font"
  generated="$data/generated-65536.bdf"
  [ -s "$generated" ] && return 0
  [ -x "$gen" ] || { echo "$name: $gen is missing (run bench/run)" >&2; return 1; }
  "$gen" >"$generated.tmp.$$"
  mv "$generated.tmp.$$" "$generated"
}
