#!/usr/bin/env bash
# Pass-through copy speed and memory, against cat in the same run.
#   bench/pass_through.sh [size-in-MiB]      (default 1024)
# Builds jorp (release), makes a page-cached file of the given size, then
# takes the best of 5 runs for: cat FILE > /dev/null, jorp FILE > /dev/null,
# cat FILE | cat > /dev/null, cat FILE | jorp > /dev/null; and the peak
# resident memory of jorp for both (GNU time). Prints the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib="${1:-1024}"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DJORP_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target jorp >/dev/null
jorp="$PWD/build-bench/jorp"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
big="$work/big"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$big"
cat "$big" > /dev/null

best_of_5() {
  local best=""
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    bash -c "$1" >/dev/null
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

peak_kib() { /usr/bin/time -f '%M' bash -c "$1" 2>&1 >/dev/null | tail -n 1; }

cat_file=$(best_of_5 "cat '$big' > /dev/null")
jorp_file=$(best_of_5 "'$jorp' '$big' > /dev/null")
cat_pipe=$(best_of_5 "cat '$big' | cat > /dev/null")
jorp_pipe=$(best_of_5 "cat '$big' | '$jorp' > /dev/null")
mem_file=$(peak_kib "'$jorp' '$big' > /dev/null")
mem_pipe=$(peak_kib "cat '$big' | '$jorp' > /dev/null")

echo "input: ${size_mib} MiB, page-cached; best of 5 runs"
printf 'file: cat %5d ms   jorp %5d ms   ratio %s\n' "$cat_file" "$jorp_file" \
  "$(awk -v a="$jorp_file" -v b="$cat_file" 'BEGIN { printf "%.2f", a / (b ? b : 1) }')"
printf 'pipe: cat %5d ms   jorp %5d ms   ratio %s\n' "$cat_pipe" "$jorp_pipe" \
  "$(awk -v a="$jorp_pipe" -v b="$cat_pipe" 'BEGIN { printf "%.2f", a / (b ? b : 1) }')"
echo "peak memory of jorp: file ${mem_file} KiB, pipe ${mem_pipe} KiB (of the last process in the pipeline)"
