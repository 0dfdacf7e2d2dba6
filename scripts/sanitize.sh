#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), with LeakSanitizer on: a memory error, undefined behaviour
# or a leak fails the test that meets it.  The converter runs under the
# same options when tests start it.  scripts/lsan.supp holds the only
# suppressions: allocations the X libraries keep for the life of a process.
set -euo pipefail
cd "$(dirname "$0")/.."

. ./scripts/deps.sh
quorvin_install_deps

jobs=$(nproc 2>/dev/null || echo 2)
# -O1 keeps the build quick and the reports exact; assertions stay on.
# -g1 keeps the line tables the reports need and builds a fifth faster.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQUORVIN_SANITIZE=ON >/dev/null
# Test discovery runs the programs while building: the options hold then too.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake --build build-asan -j "$jobs"
cd build-asan
ctest --output-on-failure -j "$jobs" --timeout 900
