# The comparison: two small BDF fonts one after the other, and a font alone
# (compared with itself with a glyph inverted).
if [ ${#bdf_seeds[@]} -gt 1 ]; then
  cat "${bdf_seeds[0]}" "${bdf_seeds[1]}" >"$tmp/font_diff_pair.bdf"
  seed font_diff_fuzz "$tmp/font_diff_pair.bdf" "${bdf_seeds[0]}"
fi
