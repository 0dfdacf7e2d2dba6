#!/usr/bin/env bash
# Write benchmark: `quorvin-convert FONT out.bdf` (read and write BDF) against
# `bdftopcf FONT -o out.pcf` on GNU Unifont in BDF form and on a generated
# 65,536-glyph font.  Best of 3 wall times each; the target is a ratio of at
# most 0.5.  Run by bench/run, which sets QUORVIN_RELEASE_DIR and
# QUORVIN_BENCH_DATA; the fonts are made there when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

. bench/converter.sh
bench_converter write_bench bdftopcf hex2bdf awk

. bench/unifont.sh
bench_unifont "$data" write_bench

# Every code 0..65535, proportional, widths 4 to 16, 16 rows with ink that
# varies from glyph to glyph (so cropping has work to do).
generated="$data/generated-65536.bdf"
if [ ! -s "$generated" ]; then
  awk 'BEGIN {
    n = 65536
    print "STARTFONT 2.1"
    print "FONT -quorvin-Generated-Medium-R-Normal--16-160-75-75-P-100-ISO10646-1"
    print "SIZE 16 75 75"
    print "FONTBOUNDINGBOX 16 16 0 -2"
    print "STARTPROPERTIES 3"
    print "FONT_ASCENT 14"
    print "FONT_DESCENT 2"
    print "DEFAULT_CHAR 0"
    print "ENDPROPERTIES"
    print "CHARS " n
    split("0 1 2 3 4 5 6 7 8 9 A B C D E F", h, " ")
    seed = 12345
    for (c = 0; c < n; c++) {
      w = 4 + c % 13
      bytes = int((w + 7) / 8)
      printf "STARTCHAR g%d\nENCODING %d\nSWIDTH %d 0\nDWIDTH %d 0\nBBX %d 16 0 -2\nBITMAP\n", c, c, int(72000 * w / (16 * 75)), w, w
      for (y = 0; y < 16; y++) {
        row = ""
        for (b = 0; b < bytes; b++) {
          seed = (seed * 1103515245 + 12345) % 2147483648
          v = int(seed / 65536) % 256
          if (y < 2 || y > 13) v = 0
          left = w - 8 * b
          if (left < 8) v = v - v % (2 ^ (8 - left))
          row = row h[int(v / 16) + 1] h[v % 16 + 1]
        }
        print row
      }
      print "ENDCHAR"
    }
    print "ENDFONT"
  }' >"$generated.tmp" && mv "$generated.tmp" "$generated"
fi

# Wall time of one run of a command in microseconds, left in $elapsed
# (measured with bash 5's clock variable, so no extra process is started).
time_once() {
  local start=${EPOCHREALTIME/[.,]/}
  "$@" >/dev/null 2>&1 || { echo "write_bench: failed: $*" >&2; exit 1; }
  local end=${EPOCHREALTIME/[.,]/}
  elapsed=$((10#$end - 10#$start))
}

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
status=0
for font in "$unifont" "$generated"; do
  # Best of three each; the two commands take turns so that both see the
  # same machine load.
  ours="" theirs=""
  for _ in 1 2 3; do
    time_once "$convert" -q "$font" "$out/out.bdf"
    if [ -z "$ours" ] || [ "$elapsed" -lt "$ours" ]; then ours=$elapsed; fi
    time_once bdftopcf "$font" -o "$out/out.pcf"
    if [ -z "$theirs" ] || [ "$elapsed" -lt "$theirs" ]; then theirs=$elapsed; fi
  done
  awk -v name="$(basename "$font")" -v a="$ours" -v b="$theirs" -v t="$target" 'BEGIN {
    r = a / b
    printf "%-22s quorvin-convert FONT out.bdf %8.1f ms   bdftopcf %8.1f ms   ratio %.2f (target <= %s: %s)\n",
      name, a / 1000, b / 1000, r, t, (r <= t ? "meets" : "MISSES")
    exit (r <= t ? 0 : 1)
  }' || status=1
done
exit $status
