# Small real OpenType and TrueType fonts for otf_load_fuzz: Wine's
# TrueType fonts (quadratic outlines, symbol character maps) and two URW
# CFF fonts (cubic outlines).  The collections on this machine are
# megabytes; the dictionary gives the fuzzer the "ttcf" tag instead.
seed otf_load_fuzz /usr/share/wine/fonts/marlett.ttf /usr/share/wine/fonts/webdings.ttf \
  /usr/share/wine/fonts/fixedsys.ttf /usr/share/wine/fonts/small_fonts.ttf \
  /usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf /usr/share/fonts/opentype/urw-base35/D050000L.otf
