# Console fonts for console_load_fuzz: small PSF1 and PSF2 fonts with
# Unicode tables (inflated, as the loader sees them) and a CP file.
for f in /usr/share/consolefonts/Lat2-Terminus12x6.psf.gz /usr/share/consolefonts/Lat15-Fixed13.psf.gz \
         /usr/share/consolefonts/iso01.f08.psf.gz; do
  [ -f "$f" ] || continue
  mkdir -p "$work/console_load_fuzz"
  dest="$work/console_load_fuzz/seed-$(basename "$f" .gz)"
  [ -e "$dest" ] || gzip -dc "$f" > "$dest"
done
seed console_load_fuzz /usr/share/consolefonts/880.cp
