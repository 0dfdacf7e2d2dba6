#!/usr/bin/env bash
# Bytes the editor sends to the X server, counted by a proxy display
# between the editor and a private Xvfb (quorvin-bench-xcount): per page
# turn of Unifont's font grid (against the base of the page's glyph
# bitmaps and one XSync), per drag event and per undo and redo on a
# 200 x 200 glyph.  Targets: <= 6 KB a page turn, <= 2 KB a drag event,
# <= 16 KB an undo or redo.  With WIRE_DUMP=DIR the windows' pixels are
# written to DIR as well (for comparing two builds: cmp -r); with
# WIRE_REQUESTS=1 the bytes and number of each request of an average page
# turn are listed too.
set -euo pipefail
cd "$(dirname "$0")/.."

release=${QUORVIN_RELEASE_DIR:?run through bench/run}
data=${QUORVIN_BENCH_DATA:?run through bench/run}
proxy="$release/bench/quorvin-bench-xcount"
wire="$release/bench/quorvin-bench-app-wire"
for program in "$proxy" "$wire"; do
  [ -x "$program" ] || { echo "wire_bench: $program was not built" >&2; exit 1; }
done
mkdir -p "$data"
. bench/unifont.sh
bench_unifont "$data" wire_bench

. bench/editor_session.sh
bench_editor_session wire_bench
proxy_pid=""
trap '[ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null; stop_private_xvfb; rm -rf "$tmp"' EXIT
mkfifo "$tmp/proxy"
"$proxy" "${xvfb_display#:}" "$tmp/counter" >"$tmp/proxy" &
proxy_pid=$!
read -r proxy_number <"$tmp/proxy" || { echo "wire_bench: the proxy did not start" >&2; exit 1; }
DISPLAY=":$proxy_number" "$wire" "$tmp" "$unifont" "$tmp/counter" ${WIRE_DUMP:+"$WIRE_DUMP"} \
  >"$tmp/out"
value() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/out"; }

status=0
verdict() {  # NAME VALUE LIMIT
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
    printf '%-34s %10s  meets target (<= %s)\n' "$1" "$2" "$3"
  else
    printf '%-34s %10s  MISSES target (<= %s)\n' "$1" "$2" "$3"
    status=1
  fi
}
echo "bytes sent to the X server ($(value page_turns) page turns, $(value drag_events) drag events," \
  "pixel size $(value glyph_pixel_size))"
verdict "per page turn of Unifont" "$(value page_turn_bytes)" 6144
printf '%-34s %10s  (largest %s)\n' "  base: bitmaps + one XSync" "$(value page_turn_base)" \
  "$(value page_turn_bytes_most)"
printf '%-34s %10s\n' "  ratio to the base" \
  "$(awk -v a="$(value page_turn_bytes)" -v b="$(value page_turn_base)" 'BEGIN { printf "%.2f", a / b }')"
if [ -n "${WIRE_REQUESTS:-}" ]; then
  awk '$1 == "request" { printf "  %-32s %10s  (%s requests)\n", $2, $3, $4 }' "$tmp/out"
fi
printf '%-34s %10s\n' "per page of a 2-bit gray font" "$(value gray2_page_bytes)"
printf '%-34s %10s\n' "per page of a 4-bit gray font" "$(value gray4_page_bytes)"
verdict "per drag event, 200 x 200 glyph" "$(value drag_event_bytes)" 2048
printf '%-34s %10s\n' "  largest drag event" "$(value drag_event_bytes_most)"
verdict "per undo, 200 x 200 glyph" "$(value undo_bytes)" 16384
verdict "per redo, 200 x 200 glyph" "$(value redo_bytes)" 16384
exit $status
