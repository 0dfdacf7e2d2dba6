# Debian packages the project needs, by what needs them.  Sourced by run.sh,
# test.sh, bench/run, scripts/sanitize.sh, scripts/package-check.sh and CI.
#
# The build and the editor (./run.sh): the compiler and tools, the -dev
# packages of the linked libraries, the X fonts the windows use and Xvfb for
# a run without a display.
QUORVIN_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libfreetype-dev zlib1g-dev libdeflate-dev liblzma-dev libbz2-dev libzstd-dev libpng-dev
  libexpat1-dev nlohmann-json3-dev libwoff-dev
  libx11-dev libxt-dev libxmu-dev libmotif-dev
  xvfb xfonts-base xfonts-75dpi xfonts-100dpi
)
# What the tests and the benchmarks add (./test.sh): the test frameworks,
# the X tools they drive the editor with, the fuzzing compiler, and the real
# fonts and independent tools they check against (Chromium for the
# specimen page: about 110 MB, installed in seconds, its test a second).
QUORVIN_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev
  xdotool x11-utils x11-apps imagemagick xfonts-utils xz-utils bzip2 zstd
  pcf2bdf unifont unifont-bin console-setup-linux console-data psf-unifont kbd fonts-wine
  fonts-dejavu-core fonts-freefont-ttf fonts-wqy-microhei fonts-terminus-otb xfonts-terminus
  unicode-data texlive-binaries clang libclang-rt-14-dev clang-format time
  fonts-unifont fonts-urw-base35
  woff2 opentype-sanitizer python3-fonttools fontconfig chromium
)
# What checking the Debian package adds (scripts/package-check.sh).
QUORVIN_PACKAGE_PACKAGES=(dpkg-dev lintian desktop-file-utils appstream)

# How long apt waits for another program's lock on the package database (an
# unattended upgrade on a machine just booted) before it gives up.
QUORVIN_APT_LOCK_TIMEOUT=300

# quorvin_install_deps [build|test|package]: installs the packages missing
# for that purpose (test, the default, includes build; package includes
# both), through sudo when not root.
quorvin_install_deps() {
  local purpose=${1:-test} wanted=() missing=() p
  case "$purpose" in
    build) wanted=("${QUORVIN_BUILD_PACKAGES[@]}") ;;
    test) wanted=("${QUORVIN_BUILD_PACKAGES[@]}" "${QUORVIN_TEST_PACKAGES[@]}") ;;
    package)
      wanted=("${QUORVIN_BUILD_PACKAGES[@]}" "${QUORVIN_TEST_PACKAGES[@]}"
        "${QUORVIN_PACKAGE_PACKAGES[@]}") ;;
    *) echo "quorvin_install_deps: unknown purpose '$purpose'" >&2; return 2 ;;
  esac
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  echo "(waiting up to $((QUORVIN_APT_LOCK_TIMEOUT / 60)) minutes when another program holds the package manager's lock)"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  local lock=(-o "DPkg::Lock::Timeout=$QUORVIN_APT_LOCK_TIMEOUT")
  $sudo apt-get "${lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}
