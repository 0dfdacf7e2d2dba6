# Mapping strings as the mapping editor gets them: the Unicode tables of
# real console fonts printed by kbd's psfgettable (one glyph per line, its
# position first), cut into pieces of 40 lines.
if command -v psfgettable >/dev/null; then
  for f in Lat2-Terminus12x6 Uni1-VGA8 Lat15-Fixed13; do
    src=/usr/share/consolefonts/$f.psf.gz
    [ -f "$src" ] || continue
    gzip -dc "$src" > "$tmp/$f.psf"
    psfgettable "$tmp/$f.psf" "$tmp/$f.table" >/dev/null 2>&1 || continue
    grep -v '^#' "$tmp/$f.table" | split -l 40 -d -a 2 - "$tmp/$f.table."
    for piece in "$tmp/$f.table."0[0-3]; do
      [ -f "$piece" ] && seed psf_mappings_fuzz "$piece"
    done
  done
fi
