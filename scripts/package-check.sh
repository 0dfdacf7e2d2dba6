#!/usr/bin/env bash
# Builds the Debian package and the source tarball from a build tree
# (build/, made by ./test.sh; or the one given) and checks them:
#   - lintian reports neither errors nor warnings;
#   - the desktop entry and the AppStream metainfo validate;
#   - the tarball holds exactly the files under version control (when run
#     from a git checkout);
#   - as root, where no other quorvin package is installed: dpkg installs
#     the package, both programs run from /usr/bin, removal leaves nothing
#     but the configuration file of /etc, and purge removes that too.
#     Elsewhere the package's contents are listed with dpkg-deb.
# Usage: scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}

. ./scripts/deps.sh
quorvin_install_deps package

[ -f "$build/CPackConfig.cmake" ] || { echo "package-check: no build tree in $build" >&2; exit 1; }
rm -f "$build"/quorvin_*.deb "$build"/quorvin-*.tar.gz
for target in package package_source; do
  if ! log=$(cmake --build "$build" --target "$target" 2>&1); then
    echo "$log" >&2
    exit 1
  fi
done
deb=$(ls "$build"/quorvin_*.deb)
tarball=$(ls "$build"/quorvin-*.tar.gz)
echo "package-check: $(basename "$deb"), $(basename "$tarball")"

# lintian's own note that it runs as root is no finding.
status=0
findings=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
findings=$(grep -v "running with root privileges" <<<"$findings" || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  echo "package-check: lintian: ${findings:-exit status $status}" >&2
  exit 1
fi
desktop-file-validate packaging/quorvin.desktop
appstreamcli validate --no-net --pedantic packaging/org.quorvin.Quorvin.metainfo.xml >/dev/null

if git rev-parse --git-dir >/dev/null 2>&1; then
  stem=$(basename "$tarball" .tar.gz)
  if ! diff <(tar tzf "$tarball" | grep -v '/$' | sed "s|^$stem/||" | sort) \
            <(git ls-files | sort) >&2; then
    echo "package-check: the tarball differs from the files under version control" >&2
    exit 1
  fi
fi

if [ "$(id -u)" -ne 0 ] ||
   { dpkg-query -W -f='${Status}' quorvin 2>/dev/null | grep -q "ok installed" &&
     ! dpkg-query -W -f='${Maintainer}' quorvin | grep -q 'quorvin developers'; }; then
  echo "package-check: not installing (not root, or another quorvin is installed); contents:"
  dpkg-deb -c "$deb" | awk '{print $6}'
  exit 0
fi

# A package left by an earlier run of this script goes first.
dpkg -P quorvin >/dev/null 2>&1 || true
dpkg -i "$deb" >/dev/null
mapfile -t files < <(dpkg -L quorvin)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; dpkg -P quorvin >/dev/null 2>&1 || true' EXIT
/usr/bin/quorvin --version >/dev/null
/usr/bin/quorvin-convert --version >/dev/null
/usr/bin/quorvin-convert -q "$root/samples/fixed-8x13.bdf" "$tmp/fixed.pcf"
[ -s "$tmp/fixed.pcf" ] || { echo "package-check: the installed converter wrote nothing" >&2; exit 1; }
# The libraries the converter loads when a format first needs them (the
# compressors, FreeType) are in the package's Depends: dpkg-shlibdeps
# cannot see them.
depends=$(dpkg-deb -f "$deb" Depends)
loaded=$(
  cd "$tmp"
  for out in fixed.bdf.gz fixed.bdf.xz fixed.bdf.bz2 fixed.bdf.zst; do
    LD_DEBUG=files /usr/bin/quorvin-convert -q "$root/samples/fixed-8x13.bdf" "$out" 2>&1
  done
  dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  [ -r "$dejavu" ] && LD_DEBUG=files /usr/bin/quorvin-convert -q "$dejavu" dejavu.bdf 2>&1
  true
)
loaded=$(sed -n 's/.*file=\([^ ]*\) .*dynamically loaded by .*quorvin-convert.*/\1/p' <<<"$loaded" |
  sort -u)
[ -n "$loaded" ] || { echo "package-check: the converter loaded no library on use" >&2; exit 1; }
for soname in $loaded; do
  file=$(readlink -f "$(ldconfig -p | awk -v s="$soname" '$1 == s { print $NF; exit }')")
  package=$(dpkg-query -S "*/$(basename "$file")" 2>/dev/null | head -1 | cut -d: -f1)
  if [ -z "$package" ] || ! grep -Eq "(^|, )$package( |,|$)" <<<"$depends"; then
    echo "package-check: Depends ($depends) lacks ${package:-the package} of $soname" >&2
    exit 1
  fi
done
# The X module is found where the package puts it: it gets as far as the display.
out=$(DISPLAY=:nowhere /usr/bin/quorvin-convert --server-font fixed "$tmp/x.bdf" 2>&1 || true)
case "$out" in
  *"cannot open display"*) ;;
  *) echo "package-check: the installed converter does not load its X module: $out" >&2; exit 1 ;;
esac

dpkg -r quorvin >/dev/null
left=()
for f in "${files[@]}"; do
  [ -f "$f" ] && left+=("$f")
done
if [ "${left[*]}" != "/etc/X11/app-defaults/Quorvin" ]; then
  echo "package-check: removal left: ${left[*]}" >&2
  exit 1
fi
dpkg -P quorvin >/dev/null
if [ -e /etc/X11/app-defaults/Quorvin ]; then
  echo "package-check: purge left /etc/X11/app-defaults/Quorvin" >&2
  exit 1
fi
echo "package-check: installed, ran, removed and purged cleanly"
