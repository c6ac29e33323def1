#!/usr/bin/env bash
# Sets up, builds jorp and runs every test twice: as built for users, and
# under AddressSanitizer + UBSan, halting on the first report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs="$(nproc)"

run_suite() {
  local dir="$1"; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ctest --output-on-failure -j"$jobs")
}

scripts/check_layers.sh
tests/layers/check_layers_test.sh
scripts/check_format.sh

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORP_TESTS=ON -DJORP_WERROR=ON
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DJORP_SANITIZE=ON -DJORP_TESTS=ON -DJORP_WERROR=ON
