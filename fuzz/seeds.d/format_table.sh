# One small real file of each readable format for format_table_fuzz: the
# table's probes pick among them, and the writers get their fonts.
for f in /usr/share/consolefonts/Lat15-Fixed13.psf.gz /usr/share/fonts/X11/misc/5x7-ISO8859-1.pcf.gz; do
  [ -f "$f" ] || continue
  gzip -dc "$f" > "$tmp/table-$(basename "$f" .gz)"
  seed format_table_fuzz "$tmp/table-$(basename "$f" .gz)"
done
seed format_table_fuzz /usr/share/consolefonts/880.cp /usr/share/wine/fonts/jsmalle.fon \
  "$fixtures"/fnt/*.fnt "$fixtures"/tex/cmbx12.300pk "$fixtures"/tex/cmbx12.300gf

# DOS CPI files in the three layouts, made from 880.cp (no package ships
# one): FONT and FONT.NT around its code page, DRFONT with its 8-row font
# as the shared bitmaps and an identity index table.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
cpi_header() {  # cpi_header ID0 ID INFO_OFFSET
  printf "$1%s" "$2"; head -c 8 /dev/zero; le16 1; printf '\x01'; le32 "$3"
}
if [ -f /usr/share/consolefonts/880.cp ]; then
  cp=/usr/share/consolefonts/880.cp
  for form in "FONT   :53" "FONT.NT:28"; do
    id=${form%:*} info=${form#*:}
    out="$tmp/table-880-${id%% *}.cpi"
    { cpi_header '\xff' "$id" 23; le16 1; head -c 24 "$cp"; le32 "$info"; tail -c +29 "$cp"; } > "$out"
    seed format_table_fuzz "$out"
  done
  out="$tmp/table-880-DRFONT.cpi"
  # header 23, N=1, height 8, bitmaps offset; info count at 29; entry at 31;
  # info header at 59, font header at 65, index table at 71, bitmaps at 583.
  {
    cpi_header '\x7f' "DRFONT " 29; printf '\x01\x08'; le32 583; le16 1
    le16 28; le32 0; le16 1; printf 'EGA     '; le16 880; head -c 6 /dev/zero; le32 59
    le16 2; le16 1; le16 6; printf '\x08\x08\x00\x00'; le16 256
    for c in $(seq 0 255); do le16 "$c"; done
    tail -c +7733 "$cp" | head -c 2048
  } > "$out"
  seed format_table_fuzz "$out"
fi
