# Unifont HEX slices of Debian's unifont.hex (Latin, combining marks, the
# wide CJK glyphs, both kinds mixed) and hexdraw forms of two of them.
unifont=/usr/share/unifont/unifont.hex
if [ -f "$unifont" ]; then
  head -n 128 "$unifont" > "$tmp/unifont-ascii.hex"
  sed -n '/^0300:/,/^030F:/p' "$unifont" > "$tmp/unifont-combining.hex"
  sed -n '/^4E00:/,/^4E1F:/p' "$unifont" > "$tmp/unifont-cjk.hex"
  { sed -n '/^3040:/,/^3050:/p' "$unifont"; sed -n '/^FF00:/,/^FF10:/p' "$unifont"; } > "$tmp/unifont-mixed.hex"
  for f in ascii combining cjk mixed; do seed hex_load_fuzz "$tmp/unifont-$f.hex"; done
  if command -v hexdraw > /dev/null; then
    for f in combining mixed; do
      hexdraw < "$tmp/unifont-$f.hex" > "$tmp/unifont-$f.draw" && seed hex_load_fuzz "$tmp/unifont-$f.draw"
    done
  fi
fi
