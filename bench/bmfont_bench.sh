#!/usr/bin/env bash
# BMFont benchmark on GNU Unifont (as BDF, about 57,000 glyphs), in one
# process (quorvin-bench-bmfont-write, best of 3 each): writing it as a
# BMFont text descriptor and its one PNG page against reading that BMFont
# back (descriptor and page); the target is a ratio of at most 3.  Reading
# the BDF is timed beside them for scale.  The files written must read back
# to every glyph.  Run by bench/run, which sets QUORVIN_RELEASE_DIR and
# QUORVIN_BENCH_DATA.
set -euo pipefail
cd "$(dirname "$0")/.."

release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
data="${QUORVIN_BENCH_DATA:-$release/bench-data}"
program="$release/bench/quorvin-bench-bmfont-write"
[ -x "$program" ] || { echo "bmfont_bench: $program is missing (run bench/run)" >&2; exit 1; }
mkdir -p "$data"
. bench/unifont.sh
bench_unifont "$data" bmfont_bench

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
read -r bdf_ms write_ms read_ms glyphs back < <("$program" "$unifont" "$out" 3 2>"$out/phases")
[ "$glyphs" = "$back" ] || { echo "bmfont_bench: $glyphs glyphs written, $back read back" >&2; exit 1; }
page=$(stat -c %s "$out/font_0.png")
awk -v b="$bdf_ms" -v r="$read_ms" -v w="$write_ms" -v g="$glyphs" -v p="$page" 'BEGIN {
  ratio = w / r
  printf "Unifont, %d glyphs: write BMFont %.1f ms (page %d bytes), read it %.1f ms: ratio %.2f (target <= 3: %s); read as BDF %.1f ms\n",
    g, w, p, r, ratio, ratio <= 3 ? "met" : "MISSED", b
  exit ratio <= 3 ? 0 : 1
}' && status=0 || status=1
sed 's/^/  of the write: /' "$out/phases"
exit $status
