#!/usr/bin/env bash
# Font grid benchmark: with GNU Unifont (hex2bdf of unifont.hex, about
# 57,000 glyphs) loaded in an XvorlFontGrid on a private Xvfb, paging through
# every page of the encoded view (each page drawn and synced) must cost at
# most twice the time that reading the font takes.  Prints the ratio.
set -euo pipefail

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
mkdir -p "$data"
paging="$release/bench/quorvin-bench-fgrid-paging"
if [ ! -x "$paging" ]; then
  echo "fgrid_bench: $paging was not built (the widgets need Motif)" >&2
  exit 1
fi

unifont="$data/unifont.bdf"
if [ ! -s "$unifont" ]; then
  if [ -f /usr/share/unifont/unifont.hex ]; then
    hex2bdf < /usr/share/unifont/unifont.hex > "$unifont.tmp"
  elif [ -f /usr/share/unifont/unifont.hex.gz ]; then
    gzip -dc /usr/share/unifont/unifont.hex.gz | hex2bdf > "$unifont.tmp"
  else
    echo "fgrid_bench: no /usr/share/unifont/unifont.hex (package unifont)" >&2
    exit 1
  fi
  mv "$unifont.tmp" "$unifont"
fi

# A private server: Xvfb picks a free display and reports it on a pipe.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 20 number < "$fifo" || { echo "fgrid_bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

echo "$(basename "$unifont"): paging the encoded view against reading"
"$paging" "$unifont"
