# The PNG reader: small images of each colour type and depth, made by
# ImageMagick when it is installed.
if command -v convert >/dev/null; then
  mkdir -p "$tmp/png"
  convert -size 7x5 gradient:red-blue PNG8:"$tmp/png/palette.png" || true
  convert -size 7x5 gradient:red-blue -alpha set -channel A -fx 'i/w' +channel PNG32:"$tmp/png/rgba.png" || true
  convert -size 7x5 gradient:red-blue PNG48:"$tmp/png/rgb16.png" || true
  convert -size 9x5 gradient: -type bilevel PNG:"$tmp/png/bilevel.png" || true
  convert -size 19x11 gradient: -type grayscale -interlace PNG PNG:"$tmp/png/interlaced.png" || true
  seed png_read_fuzz "$tmp"/png/*.png
fi
