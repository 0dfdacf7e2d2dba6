# One small real file of each readable format for format_table_fuzz: the
# table's probes pick among them, and the writers get their fonts.
for f in /usr/share/consolefonts/Lat15-Fixed13.psf.gz /usr/share/fonts/X11/misc/5x7-ISO8859-1.pcf.gz; do
  [ -f "$f" ] || continue
  gzip -dc "$f" > "$tmp/table-$(basename "$f" .gz)"
  seed format_table_fuzz "$tmp/table-$(basename "$f" .gz)"
done
seed format_table_fuzz /usr/share/consolefonts/880.cp /usr/share/wine/fonts/jsmalle.fon \
  "$fixtures"/fnt/*.fnt "$fixtures"/tex/cmbx12.300pk "$fixtures"/tex/cmbx12.300gf
