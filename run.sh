#!/usr/bin/env bash
# Builds the editor and starts it: ./run.sh [FONT...]
#
# Installs the Debian packages the build needs when they are missing (as
# ./test.sh does), builds quorvin in build/, and opens the fonts given, or
# the sample font samples/fixed-8x13.bdf.  Without an X display it runs the
# editor on a private Xvfb instead, writes a picture of the window to
# build/quorvin-screenshot.png once the first page is drawn, and stops.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

. ./scripts/deps.sh
quorvin_install_deps build

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target quorvin
program="$root/build/app/quorvin"

fonts=("$@")
[ ${#fonts[@]} -eq 0 ] && fonts=("$root/samples/fixed-8x13.bdf")

if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "${fonts[@]}"
fi

# No display: a private X server, just long enough for a picture.
shot="$root/build/quorvin-screenshot.png"
tmp=$(mktemp -d)
. "$root/scripts/xvfb.sh"
cleanup() {
  stop_private_xvfb
  rm -rf "$tmp"
}
trap cleanup EXIT
start_private_xvfb "$tmp" || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
rm -f "$shot"
echo "No DISPLAY: running quorvin on a private Xvfb ($xvfb_display) for a screenshot."
DISPLAY="$xvfb_display" QUORVIN_SCREENSHOT="$shot" QUORVIN_EXIT_ON_FIRST_PAGE=1 \
  timeout 60 "$program" "${fonts[@]}"
if [ -s "$shot" ]; then
  echo "Screenshot of the editor window: $shot"
else
  echo "run.sh: no screenshot was written" >&2
  exit 1
fi
