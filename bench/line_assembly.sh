#!/usr/bin/env bash
# Line assembly on lines of 1 to 10 MiB (release build): the seconds for
# each size should double with the size, never quadruple.
#   bench/line_assembly.sh
# Builds jorp's libraries (release) and links bench/line_assembly.cpp
# against them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DJORP_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target jorp >/dev/null
libs=()
for folder in core input display terminal commands options search navigation platform; do
  libs+=("$build/$folder/libjorp_$folder.a")
done
"${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra -I. bench/line_assembly.cpp \
  -Wl,--start-group "${libs[@]}" -Wl,--end-group \
  $(pkg-config --libs libpcre2-8) -lutil -o "$build/line_assembly"
"$build/line_assembly"
