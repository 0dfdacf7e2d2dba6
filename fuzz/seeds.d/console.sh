# Console fonts: PSF1 (with a Unicode table), PSF2 with Unicode tables
# holding sequences, a CP codepage file, a raw VGA dump (a PSF1 font
# without its header) and a Sun vfont made from a real console font.
for f in /usr/share/consolefonts/Lat2-Terminus12x6.psf.gz /usr/share/consolefonts/Lat15-Fixed13.psf.gz \
         /usr/share/consolefonts/iso01.f08.psf.gz /usr/share/consolefonts/Uni1-VGA8.psf.gz; do
  [ -f "$f" ] || continue
  gzip -dc "$f" > "$tmp/$(basename "$f" .gz)"
  seed console_load_fuzz "$tmp/$(basename "$f" .gz)"
  seed psf_roundtrip_fuzz "$tmp/$(basename "$f" .gz)"
done
seed console_load_fuzz /usr/share/consolefonts/880.cp
if [ -f "$tmp/iso01.f08.psf" ]; then
  tail -c +5 "$tmp/iso01.f08.psf" | head -c 2048 > "$tmp/iso01-8x8.raw"
  seed console_load_fuzz "$tmp/iso01-8x8.raw"
  if [ -x "$seed_tool" ]; then
    "$seed_tool" vfont "$tmp/iso01-f08.vfont" "$tmp/iso01.f08.psf" && seed console_load_fuzz "$tmp/iso01-f08.vfont"
  fi
fi
# Codepage files of one and two fonts: 880.cp with its font count lowered
# and the fonts after it left out.
if [ -f /usr/share/consolefonts/880.cp ]; then
  for fonts in 1:4136 2:7726; do
    n=${fonts%%:*}; length=${fonts#*:}
    head -c "$length" /usr/share/consolefonts/880.cp > "$tmp/880-$n.cp"
    printf "\\x0$n" | dd of="$tmp/880-$n.cp" bs=1 seek=30 conv=notrunc status=none
    seed console_load_fuzz "$tmp/880-$n.cp"
  done
fi
