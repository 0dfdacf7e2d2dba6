# Debian packages the build, the tests and the benchmarks need.  Sourced by
# test.sh, run.sh and bench/run.
QUORVIN_PACKAGES=(
  cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
  libfreetype-dev zlib1g-dev liblzma-dev libbz2-dev libzstd-dev xz-utils bzip2 zstd libx11-dev libxt-dev libxmu-dev libmotif-dev
  xvfb xdotool x11-utils x11-apps imagemagick xfonts-base xfonts-75dpi xfonts-100dpi xfonts-utils
  pcf2bdf unifont unifont-bin console-setup-linux console-data psf-unifont kbd fonts-wine
  fonts-dejavu-core fonts-freefont-ttf fonts-wqy-microhei fonts-terminus-otb xfonts-terminus
  unicode-data texlive-binaries clang libclang-rt-14-dev clang-format time
  fonts-unifont fonts-urw-base35
)

quorvin_install_deps() {
  local missing=()
  local p
  for p in "${QUORVIN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
