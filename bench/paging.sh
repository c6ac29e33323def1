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
# BUILD_DIR: see bench/common.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib="${1:-1024}"
. bench/common.sh
bench_build jorp line_count screen_timing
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


wc_ms=$(best_ms 5 wc -l "$big")
count_ms=$(best_ms 5 "$build/bench/line_count" "$big")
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
