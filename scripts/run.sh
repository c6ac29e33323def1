#!/usr/bin/env bash
# Sets up, builds jorp and runs it on the files given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORP_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target jorp >/dev/null
exec build/jorp "$@"
