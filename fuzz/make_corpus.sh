#!/usr/bin/env bash
# Seeds each fuzz target's corpus with small real files: the test
# fixtures (tests/data/fixtures) and fonts from Debian's packages, cut down
# where they are large (small seeds keep the fuzzer fast).  Seeds are copied once; the corpus
# directories then keep what the fuzzer finds.
# Usage: fuzz/make_corpus.sh CORPUS_DIR [SEED_TOOL]
set -euo pipefail
work=$1
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures=$here/tests/data/fixtures
# fuzz/seed_tool (built beside the targets) turns real fonts into the
# binary forms no package ships: clipboard data and Sun vfonts.
seed_tool=${2:-$(dirname "$work")/fuzz/seed_tool}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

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

# small_bdf PCF_OR_BDF COUNT: a BDF holding the header and the first COUNT
# glyphs of a real font (PCF through pcf2bdf); prints its path.
small_bdf() {
  local src=$1 count=$2 name
  name=$(basename "$src"); name=${name%.gz}; name=${name%.pcf}; name=${name%.bdf}
  local out="$tmp/$name-$count.bdf"
  if [ ! -e "$out" ]; then
    case $src in
      *.pcf.gz) gzip -dc "$src" > "$tmp/x.pcf" && pcf2bdf -o "$tmp/x.bdf" "$tmp/x.pcf" 2>/dev/null || return 1 ;;
      *) cp "$src" "$tmp/x.bdf" ;;
    esac
    awk -v n="$count" '
      /^CHARS[ \t]/ { print "CHARS " n; body = 1; next }
      /^ENDFONT/ { print; exit }
      body && /^STARTCHAR/ { c++ }
      body && c > n { next }
      { print }' "$tmp/x.bdf" > "$out"
  fi
  echo "$out"
}

# Targets add their own seeds in fuzz/seeds.d/*.sh, sourced here with
# `seed`, `small_bdf`, `work`, `fixtures`, `tmp` and `seed_tool` available.
for s in "$here"/fuzz/seeds.d/*.sh; do
  [ -f "$s" ] && . "$s"
done
exit 0
