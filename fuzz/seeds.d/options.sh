# Configuration files: the one the library's writer makes (with user
# property definitions), and one with every application key in the forms
# the reader accepts.
if [ -x "$seed_tool" ]; then
  "$seed_tool" options "$tmp/library.quorvinrc" && seed options_load_fuzz "$tmp/library.quorvinrc"
fi
cat > "$tmp/every-key.quorvinrc" <<'RC'
# Every key of the file once.
skip_blank_pages false
really_exit n
grid_overwrite_mode 0
generate_sbit_metrics yes
close_accelerator Ctrl<Key>W
close_accelerator_text Ctrl+W
pixel_size 12
show_cap_height true
show_x_height T
font_grid_horizontal false
power2 1
percentage_only maybe
progress_bar f
make_backups Y
code_base octal
name_file /usr/share/unicode/UnicodeData.txt
adobe_name_file /usr/share/fonts/glyphlist.txt
resolution 100
color0 61430
color5 40000
color25 100
bits_per_pixel 4
eol dos
correct_metrics false
keep_unencoded true
keep_comments
pad_character_cells 1
point_size 14
horizontal_resolution 96
vertical_resolution 96
font_spacing m
property FOO integer
property BAR_NAME atom
property BAZ cardinal
property QUX x
hint_truetype_glyphs false
generate_ranges 1
unknown_key value
RC
printf 'eol mac\r\npoint_size\t10\n\rkeep_comments+true\n' > "$tmp/line-ends.quorvinrc"
seed options_load_fuzz "$tmp/every-key.quorvinrc" "$tmp/line-ends.quorvinrc"
