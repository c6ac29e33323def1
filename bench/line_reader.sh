#!/usr/bin/env bash
# The line readers over a 1 GiB file (release build): raw lines and
# 80-column rows, forward from the start and backward from the end, in
# bytes_per_second. The file is made once in $TMPDIR unless one is given
# (see bench/line_reader_bench.cpp for its lines).
#   bench/line_reader.sh [--short | FILE]
# JORP_BENCH_BUILD names the build directory (default build-bench-reader).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${JORP_BENCH_BUILD:-build-bench-reader}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DJORP_TESTS=OFF -DJORP_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target line_reader_bench >/dev/null
"$build/bench/line_reader_bench" "$@"
