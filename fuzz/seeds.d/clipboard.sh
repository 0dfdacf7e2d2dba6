# Clipboard data made from real glyphs: FONTGRID_GLYPHLIST lists of X
# fonts and of the gray fixtures, and GLYPHEDIT_BITMAP data of single
# glyphs.  The glyph-list seeds also feed the round-trip target, whose
# builder reads any bytes.
if [ -x "$seed_tool" ]; then
  clip_fonts=()
  for entry in /usr/share/fonts/X11/misc/5x7.pcf.gz:200 /usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz:120 \
              "$fixtures"/bdf/dejavusansmono-14-2bpp.bdf:120 "$fixtures"/bdf/dejavuserif-12-4bpp.bdf:120; do
    src=${entry%:*}
    [ -f "$src" ] || continue
    f=$(small_bdf "$src" "${entry##*:}") && clip_fonts+=("$f")
  done
  mkdir -p "$tmp/cliplist" "$tmp/bitmap"
  "$seed_tool" cliplist "$tmp/cliplist" "${clip_fonts[@]}"
  "$seed_tool" bitmap "$tmp/bitmap" "${clip_fonts[@]}"
  seed cliplist_decode_fuzz "$tmp"/cliplist/*
  seed cliplist_roundtrip_fuzz "$tmp"/cliplist/*
  seed clipboard_bitmap_fuzz "$tmp"/bitmap/*
fi
