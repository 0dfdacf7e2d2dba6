# Small real OpenType and TrueType fonts for otf_load_fuzz: Wine's
# TrueType fonts (quadratic outlines, symbol character maps) and two URW
# CFF fonts (cubic outlines).  The collections on this machine are
# megabytes; the dictionary gives the fuzzer the "ttcf" tag instead.
seed otf_load_fuzz /usr/share/wine/fonts/marlett.ttf /usr/share/wine/fonts/webdings.ttf \
  /usr/share/wine/fonts/fixedsys.ttf /usr/share/wine/fonts/small_fonts.ttf \
  /usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf /usr/share/fonts/opentype/urw-base35/D050000L.otf
# Bitmap-only fonts as quorvin writes them, one strike each: the 8x13
# sample, and a few bars of which two lie past U+FFFF (a format 12 map
# beside the 16-bit one, advances wider than the ink).
seed_otb() {  # seed_otb NAME BDF
  [ -x "$seed_tool" ] && "$seed_tool" otb "$tmp/$1" "$2" && seed otf_load_fuzz "$tmp/$1"
}
seed_otb fixed-8x13.otb "$here/samples/fixed-8x13.bdf" || true
cat > "$tmp/wide.bdf" <<'BDF'
STARTFONT 2.1
FONT -Seed-Wide-Medium-R-Normal--8-80-72-72-P-60-ISO10646-1
SIZE 8 72 72
FONTBOUNDINGBOX 6 6 0 -1
STARTPROPERTIES 3
FONT_ASCENT 6
FONT_DESCENT 2
PIXEL_SIZE 8
ENDPROPERTIES
CHARS 4
STARTCHAR A
ENCODING 65
SWIDTH 750 0
DWIDTH 6 0
BBX 5 5 0 0
BITMAP
70
88
F8
88
88
ENDCHAR
STARTCHAR bar
ENCODING 124
SWIDTH 500 0
DWIDTH 4 0
BBX 1 6 1 -1
BITMAP
80
80
80
80
80
80
ENDCHAR
STARTCHAR u10300
ENCODING 66304
SWIDTH 875 0
DWIDTH 7 0
BBX 6 4 0 0
BITMAP
FC
84
84
FC
ENDCHAR
STARTCHAR u1F600
ENCODING 128512
SWIDTH 1000 0
DWIDTH 8 0
BBX 6 6 1 -1
BITMAP
78
84
A4
84
B4
78
ENDCHAR
ENDFONT
BDF
seed_otb wide.otb "$tmp/wide.bdf" || true
