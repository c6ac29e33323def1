#!/usr/bin/env bash
# Paging speed on a large text file (1 GiB by default), in one run:
#  - counting its lines: ln_find of the file's end (bench/line_count.cpp,
#    cold line-number cache, default buffers) against `wc -l` on the same
#    page-cached file, best of 5 each; jorp should reach a third of wc's
#    speed or better;
#  - the first screen complete after jorp starts, and the last screen after
#    the key G, in an 80x24 pseudo-terminal (bench/screen_timing.cpp), best
#    of 5; the aim is 50 ms for each.
#   bench/paging.sh [size-in-MiB]            (default 1024)
# BUILD_DIR (default build-bench) is configured with -DJORP_BENCH=ON; a new
# one is made Release without tests.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib="${1:-1024}"
build="${BUILD_DIR:-build-bench}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DJORP_TESTS=OFF -DJORP_BENCH=ON >/dev/null
else
  cmake -S . -B "$build" -DJORP_BENCH=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target jorp line_count screen_timing >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
big="$work/big.txt"

# Numbered lines of 10 to 74 bytes (one row each at 80 columns); prints
# the number of the last line.
last=$(python3 - "$big" "$size_mib" <<'EOF'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu".split()
fill = [" ".join(words[j % 12] for j in range(i % 12)) for i in range(97)]
n, total = 0, 0
with open(path, "w") as f:
    while total < size:
        chunk = []
        for _ in range(100000):
            n += 1
            chunk.append("%09d %s\n" % (n, fill[n % 97]))
        text = "".join(chunk)
        f.write(text)
        total += len(text)
print(n)
EOF
)
cat "$big" >/dev/null
bytes=$(stat -c %s "$big")
echo "file: $bytes bytes, $last lines"

best_ms() {  # best wall time of 5 runs of a command, in ms
  local best=""
  for _ in 1 2 3 4 5; do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

wc_ms=$(best_ms wc -l "$big")
count_ms=$(best_ms "$build/bench/line_count" "$big")
echo "line count: wc -l ${wc_ms} ms, jorp ln_find ${count_ms} ms (process included)," \
     "speed ratio $(awk -v a="$wc_ms" -v b="$count_ms" 'BEGIN { printf "%.2f", a / b }') of wc"
"$build/bench/line_count" "$big"

first_best="" end_best=""
for _ in 1 2 3 4 5; do
  read -r _ first _ end < <("$build/bench/screen_timing" "$build/jorp" "$big" 000000023 "$(printf %09d "$last")")
  if [ -z "$first_best" ] || awk -v a="$first" -v b="$first_best" 'BEGIN { exit !(a < b) }'; then first_best=$first; fi
  if [ -z "$end_best" ] || awk -v a="$end" -v b="$end_best" 'BEGIN { exit !(a < b) }'; then end_best=$end; fi
done
echo "first screen after start: ${first_best} ms; last screen after G: ${end_best} ms (best of 5)"
