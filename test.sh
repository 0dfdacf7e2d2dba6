#!/usr/bin/env bash
# The one test command: installs what the build and the tests need, builds
# in build/ and runs the whole suite.  Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

. ./scripts/deps.sh
quorvin_install_deps

jobs=$(nproc 2>/dev/null || echo 2)
# QUORVIN_WERROR=ON (as CI sets it) fails the build on any warning.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVIN_WERROR="${QUORVIN_WERROR:-OFF}" >/dev/null
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs" --timeout 600 --no-tests=error
