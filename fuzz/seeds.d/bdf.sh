# BDF for the reader and round-trip targets: the start of small X fonts
# (fixed cell, proportional, a cursor font with many unusual boxes), the
# gray fixtures (2 and 4 bits per pixel) and a font with ISO 10646 codes.
bdf_seeds=()
for entry in /usr/share/fonts/X11/misc/5x7.pcf.gz:60 /usr/share/fonts/X11/misc/6x13.pcf.gz:40 \
            /usr/share/fonts/X11/misc/cursor.pcf.gz:40 /usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz:40 \
            /usr/share/fonts/X11/100dpi/timBI14-ISO8859-1.pcf.gz:30 \
            "$fixtures"/bdf/dejavusansmono-14-2bpp.bdf:20 "$fixtures"/bdf/dejavuserif-12-4bpp.bdf:20; do
  src=${entry%:*}
  [ -f "$src" ] || continue
  f=$(small_bdf "$src" "${entry##*:}") && bdf_seeds+=("$f")
done
seed bdf_load_fuzz "${bdf_seeds[@]}"
seed bdf_roundtrip_fuzz "${bdf_seeds[@]}"
# One compressed seed per compression the reader decompresses by content.
if [ ${#bdf_seeds[@]} -gt 0 ]; then
  base="$tmp/$(basename "${bdf_seeds[0]}")"
  gzip -9c "${bdf_seeds[0]}" > "$base.gz" && seed bdf_load_fuzz "$base.gz"
  for tool in xz bzip2 zstd; do
    command -v "$tool" >/dev/null || continue
    "$tool" -c "${bdf_seeds[0]}" > "$base.$tool" 2>/dev/null && seed bdf_load_fuzz "$base.$tool"
  done
fi
