# PCF fonts for pcf_load_fuzz: small fonts of Debian's X font packages as
# they ship, and the first 300 glyphs of 5x7 (codes past 255: a two-byte
# encoding table) made by bdftopcf in its default layout and in other byte
# and bit orders, paddings and scan units.
mkdir -p "$work/pcf_load_fuzz"
for f in /usr/share/fonts/X11/misc/cursor.pcf.gz /usr/share/fonts/X11/misc/micro.pcf.gz \
  /usr/share/fonts/X11/misc/clR5x6.pcf.gz /usr/share/fonts/X11/75dpi/timR08.pcf.gz \
  /usr/share/fonts/X11/100dpi/symb08.pcf.gz; do
  [ -f "$f" ] || continue
  dest="$work/pcf_load_fuzz/seed-$(basename "$f" .gz)"
  [ -e "$dest" ] || gzip -dc "$f" > "$dest"
done
if command -v bdftopcf >/dev/null && [ -f /usr/share/fonts/X11/misc/5x7.pcf.gz ] &&
   small=$(small_bdf /usr/share/fonts/X11/misc/5x7.pcf.gz 300); then
  for layout in "-m -M -p4 -u1" "-l -L -p1 -u1" "-m -L -p2 -u2" "-l -M -p8 -u4" "-m -M -p1 -u4"; do
    name=seed-5x7-300$(echo "$layout" | tr -d ' ').pcf
    [ -e "$work/pcf_load_fuzz/$name" ] ||
      bdftopcf $layout -o "$work/pcf_load_fuzz/$name" "$small" 2>/dev/null || true
  done
fi
