#!/usr/bin/env bash
# Seeds each fuzz target's corpus with small real files: the shared
# fixtures and fonts from Debian's packages.  Seeds are copied once; the
# corpus directories then keep what the fuzzer finds.
set -euo pipefail
work=$1
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures="$here/../shared/fixtures"
seed() {  # seed TARGET FILE...
  local t=$1; shift
  mkdir -p "$work/$t"
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    local dest="$work/$t/seed-$(basename "$f")"
    [ -e "$dest" ] || cp "$f" "$dest"
  done
}
# BDF: the gray fixtures and a few small X fonts turned into BDF.
bdf_seeds=()
tmp=$(mktemp -d)
for pcf in /usr/share/fonts/X11/misc/5x7.pcf.gz /usr/share/fonts/X11/misc/6x13.pcf.gz \
           /usr/share/fonts/X11/misc/cursor.pcf.gz; do
  [ -f "$pcf" ] || continue
  out="$tmp/$(basename "$pcf" .pcf.gz).bdf"
  gzip -dc "$pcf" > "$tmp/x.pcf" && pcf2bdf -o "$out" "$tmp/x.pcf" 2>/dev/null && bdf_seeds+=("$out")
done
for t in bdf_load_fuzz bdf_roundtrip_fuzz; do
  seed "$t" "${bdf_seeds[@]}" "$fixtures"/bdf/*.bdf
done
# Targets add their own seeds in fuzz/seeds.d/*.sh, sourced here with
# `seed`, `work` and `fixtures` available.
for s in "$here"/fuzz/seeds.d/*.sh; do
  [ -f "$s" ] && . "$s"
done
rm -rf "$tmp"
