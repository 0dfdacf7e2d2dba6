#!/usr/bin/env bash
# Opening a glyph editor on a GNU Unifont glyph (the grid's activation, as a
# double click gives it, up to the window mapped and drawn) in the editor's
# process on a private Xvfb.  Target: at most 100 ms for the first opening,
# which builds the window; reported also as a ratio to the grid's page draw.
# Run by bench/run (QUORVIN_RELEASE_DIR, QUORVIN_BENCH_DATA).
set -euo pipefail
cd "$(dirname "$0")/.."

release="${QUORVIN_RELEASE_DIR:-$PWD/build-release}"
data="${QUORVIN_BENCH_DATA:-$release/bench-data}"
opener="$release/bench/quorvin-bench-app-glyph-open"
mkdir -p "$data"
[ -x "$opener" ] || { echo "glyphed_bench: $opener is missing (run bench/run)" >&2; exit 1; }

. bench/unifont.sh
bench_unifont "$data" glyphed_bench

. bench/editor_session.sh
bench_editor_session glyphed_bench

first="" reopen="" page=""
for ((i = 0; i < 3; i++)); do
  read -r f r p < <("$opener" "$unifont" 5)
  first=$(smaller "$f" "$first")
  reopen=$(smaller "$r" "$reopen")
  page=$(smaller "$p" "$page")
done
status=0
verdict="meets target"
if awk -v t="$first" 'BEGIN { exit !(t > 0.1) }'; then verdict="MISSES (<= 0.100 s)"; status=1; fi
printf '%-34s %10s %10s %8s  %s\n' measurement "quorvin s" "page s" ratio verdict
printf '%-34s %10s %10s %8s  %s\n' "glyph editor, first opening" "$first" "$page" \
  "$(awk -v a="$first" -v b="$page" 'BEGIN { printf "%.2f", a / b }')" "$verdict"
printf '%-34s %10s %10s %8s  %s\n' "glyph editor, reopening" "$reopen" "$page" \
  "$(awk -v a="$reopen" -v b="$page" 'BEGIN { printf "%.2f", a / b }')" "(reported)"
exit $status
