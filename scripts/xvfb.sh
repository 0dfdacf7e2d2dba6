# Sourced by scripts that need an X display of their own.
# start_private_xvfb DIR [SCREEN] starts Xvfb (SCREEN, by default
# 1280x1024x24, no TCP, the X font
# directories on its font path), with its display-number pipe in DIR, and
# sets xvfb_display (":N") and xvfb_pid.  stop_private_xvfb ends it.

start_private_xvfb() {
  local dir=$1 screen=${2:-1280x1024x24} fontpath="" font_dir number=""
  for font_dir in /usr/share/fonts/X11/misc /usr/share/fonts/X11/75dpi /usr/share/fonts/X11/100dpi; do
    [ -f "$font_dir/fonts.dir" ] && fontpath="$fontpath$font_dir,"
  done
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -fp "${fontpath}built-ins" \
    3>"$dir/display" 2>/dev/null &
  xvfb_pid=$!
  read -r number < "$dir/display" || true
  xvfb_display=":$number"
  [ -n "$number" ]
}

stop_private_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  fi
  xvfb_pid=""
}
