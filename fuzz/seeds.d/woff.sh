# Real sfnts for woff_fuzz: Wine's small TrueType fonts and a URW CFF font.
seed woff_fuzz /usr/share/wine/fonts/marlett.ttf /usr/share/wine/fonts/small_fonts.ttf \
  /usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf
