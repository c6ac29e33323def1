#!/usr/bin/env bash
# Paging speed on a large text file (1 GiB by default), in one run:
#  - counting its lines: ln_find of the file's end (bench/line_count.cpp,
#    cold line-number cache, default buffers) against `wc -l` on the same
#    page-cached file, best of 5 each; jorp should reach a third of wc's
#    speed or better;
#  - in an 80x24 pseudo-terminal (bench/key_timing.cpp): the first screen
#    complete after jorp starts, the last screen after the key G (aim 5 ms),
#    best of 5; the peak memory after G and g (aim under 4 MiB); the median
#    time from a SPACE to the next screen (aim under 1 ms);
#  - a pipe (cat big | jorp): the last screen after G against
#    `cat big | wc -l` in the same rounds, best of 5 (aim 1.5 times or
#    less), each round also timing a program that only keeps the pipe in
#    memory (bench/pipe_keep.cpp), since fresh memory can cost several
#    times more in one run than in the next;
#    and counting the lines of the whole pipe once it is read (ln_find over
#    the cached blocks).
#   bench/paging.sh [size-in-MiB]            (default 1024)
# BUILD_DIR: see bench/common.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib="${1:-1024}"
. bench/common.sh
bench_build jorp line_count key_timing pipe_keep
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

# The key-timing runs: FIRST_MARK [KEYS MARK]... -- COMMAND; prints
# start_ms, one step_ms per pair and max_rss_kib.
timing() { "$build/bench/key_timing" "$@"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
best() { sort -n | head -1; }
line() { printf %09d "$1"; }

first=() end=()
for _ in 1 2 3 4 5; do
  out=$(timing "$(line 23)" G "$(line "$last")" g "$(line 23)" -- "$build/jorp" "$big")
  first+=("$(awk '/^start_ms/ { print $2 }' <<<"$out")")
  end+=("$(awk '/^step_ms/ { print $2; exit }' <<<"$out")")
  rss=$(awk '/^max_rss_kib/ { print $2 }' <<<"$out")
done
echo "file: first screen after start $(printf '%s\n' "${first[@]}" | best) ms;" \
     "last screen after G $(printf '%s\n' "${end[@]}" | best) ms (best of 5, aim 5 ms);" \
     "peak memory after G and g ${rss} KiB (aim under 4096)"

# 200 SPACEs, each timed until the last row of the screen it brings.
steps=()
for i in $(seq 1 200); do steps+=(" " "$(line $((23 + 23 * i)))"); done
space_median=$(timing "$(line 23)" "${steps[@]}" -- "$build/jorp" "$big" | awk '/^step_ms/ { print $2 }' | median)
echo "file: SPACE to the next screen, median of 200: ${space_median} ms (aim under 1 ms)"

# A pipe: G reads it all, keeping every block, as a pipe's are kept. Beside
# it, in the same rounds, a program that only keeps the pipe in memory
# (bench/pipe_keep.cpp): what fresh memory costs on this machine.
cat_wc=() keep=() pipe_g=()
ms_of() {
  local start
  start=$(date +%s%N)
  "$@" >/dev/null
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}
for _ in 1 2 3 4 5; do
  cat_wc+=("$(ms_of sh -c "cat '$big' | wc -l")")
  keep+=("$(ms_of sh -c "cat '$big' | '$build/bench/pipe_keep'")")
  pipe_g+=("$(timing "$(line 23)" G "$(line "$last")" -- /bin/sh -c "cat '$big' | exec '$build/jorp'" |
             awk '/^step_ms/ { print $2 }')")
done
cat_wc_best=$(printf '%s\n' "${cat_wc[@]}" | best)
pipe_g_best=$(printf '%s\n' "${pipe_g[@]}" | best)
echo "pipe, each of 5 rounds: cat | wc -l ${cat_wc[*]} ms; cat | pipe_keep ${keep[*]} ms;" \
     "jorp, last screen after G ${pipe_g[*]} ms"
echo "pipe: cat | wc -l ${cat_wc_best} ms; last screen after G ${pipe_g_best} ms (best of 5)," \
     "ratio $(awk -v a="$pipe_g_best" -v b="$cat_wc_best" 'BEGIN { printf "%.2f", a / b }') (aim 1.5 or less)"
echo "pipe: read whole, then the lines counted over its cached blocks:"
cat "$big" | "$build/bench/line_count" -
