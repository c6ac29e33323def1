#!/usr/bin/env bash
# Every figure of the performance table in one run, each against its limit,
# as the median and the spread (lowest-highest) of RUNS runs:
#  - a log file of SIZE MiB, lines of 100 to 120 bytes, page-cached, in an
#    80x24 pseudo-terminal (bench/key_timing.cpp): the pipe read to its end
#    by G against `cat F | wc -l`, beside the least that keeping its bytes
#    in a file costs (bench/pipe_spill.cpp), and its peak memory; G, k and
#    50% on a file that is one line of LINE_MIB MiB of minified JSON, and /
#    to a match near its end against `grep -n` (its time shown too); ? from
#    the end to a match on the first line against `grep -n`; -N and =
#    against `wc -l`; the pass-through against cat; the first screen
#    against head (each the median of eleven starts); G on the file; SPACE
#    against the terminal's own echo of a key, and the write calls of a
#    SPACE (strace); the peak memory after G on the file.
#   bench/table.sh [size-in-MiB] [runs]        (defaults 1024 and 5)
# LINE_MIB (default: the size) sizes the one-line file. A step that shows
# nothing within 60 s counts as missed. BUILD_DIR: see bench/common.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib="${1:-1024}"
runs="${2:-5}"
line_mib="${LINE_MIB:-$size_mib}"
. bench/common.sh
bench_build jorp key_timing pipe_spill
jorp="$PWD/$build/jorp"
timing() { "$build/bench/key_timing" "$@" 2>/dev/null || true; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
log="$work/log.txt"
one_line="$work/one_line.txt"

# Line 1 names itself; every other line starts with its number.
last=$(python3 - "$log" "$size_mib" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
words = "request served from cache in user session token refresh upstream ok".split()
n, total = 1, 0
with open(path, "w") as f:
    f.write("FIRST LINE of the log" + " " * 80 + "\n")
    while total < size:
        chunk = []
        for _ in range(100000):
            n += 1
            text = "%09d 2026-12-12 INFO [worker-%d] %s" % (n, n % 16, " ".join(words))
            chunk.append(text[:100 + n % 21].ljust(100 + n % 21) + "\n")
        text = "".join(chunk)
        f.write(text)
        total += len(text)
print(n)
PY
)
# Minified JSON: items of 51 bytes, so that every row of 80 holds a whole
# "id" (the mark each step waits for).
# Near its end, the one match of the search timed on it.
{
  head -c "$(((line_mib << 20) - 4096))" \
    < <(yes '{"id":4711,"name":"item","tags":["a","b"],"ok":true},' | tr -d '\n')
  printf '{"id":1,"tag":"NEEDLE"},'
  head -c 4072 < <(yes '{"id":4711,"name":"item","tags":["a","b"],"ok":true},' | tr -d '\n')
} > "$one_line"
cat "$log" "$one_line" > /dev/null
echo "log: $(stat -c %s "$log") bytes, $last lines; one line: $(stat -c %s "$one_line") bytes;" \
     "$runs runs each; load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

line() { printf %09d "$1"; }
# A value of key_timing's output, "-" when the step was missed.
field() { awk -v k="$1" '$1 == k && !v { v = $2 } END { print v ? v : "-" }'; }
nth_step() { awk -v n="$1" '$1 == "step_ms" && ++i == n { v = $2 } END { print v ? v : "-" }'; }
ms_of() {
  local start
  start=$(date +%s%N)
  sh -c "$1" >/dev/null 2>&1
  echo "$(( ($(date +%s%N) - start) / 1000000 ))"
}
# Median and spread of the numbers given: "median (lowest-highest)"; "-"
# for a missed step.
stats() {
  local missed
  missed=$(printf '%s\n' "$@" | grep -c -e '^-$' -e '^$' || true)
  printf '%s\n' "$@" | { grep -v -e '^-$' -e '^$' || true; } | sort -g | awk -v missed="$missed" '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print "missed"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.3g (%.3g-%.3g)%s", m, v[1], v[NR], (missed > 0 ? " " missed " missed" : "")
    }'
}
median() { stats "$@" | awk '{ print $1 }'; }
ratios() {  # ratios "a1 a2 ..." "b1 b2 ...": a_i / b_i
  paste <(tr ' ' '\n' <<<"$1") <(tr ' ' '\n' <<<"$2") |
    awk '$1 == "-" || $2 == "-" || $2 == 0 { print "-"; next } { printf "%.3f\n", $1 / $2 }'
}
verdict() {  # verdict VALUE OP LIMIT
  awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
    if (v == "missed") { print "MISSED"; exit }
    ok = op == "<=" ? v <= l : v >= l
    print ok ? "met" : "MISSED" }'
}
row() {  # row FIGURE "VALUES" UNIT OP LIMIT
  local s
  s=$(stats $2)
  printf '%-52s %-30s %-6s %s %-8s %s\n' "$1" "$s" "$3" "$4" "$5" "$(verdict "${s%% *}" "$4" "$5")"
}

pipe_g=() pipe_rss=() cat_wc=() spill_floor=() line_g=() line_k=() line_pct=() line_search=() line_grep=()
back=() grep_n=()
eq=() wc_l=() file_g_prompt=() pass=() cat_f=() first=() head_first=() file_g=() file_rss=()
space=() echo_ms=()
spaces=()
# Every line takes two rows: the line starting on the last row of the k-th
# screen after the first.
top=$(line 12)
for k in $(seq 50); do spaces+=(" " "$(line $(((23 * k + 24) / 2)))"); done
pipe_floor() { spill_floor+=("$(ms_of "cat '$log' | '$build/bench/pipe_spill'")"); }
for run in $(seq "$runs"); do
  # Memory the system gave back a while ago can cost several times more to
  # take again (on virtual machines above all): jorp and the floor take
  # turns at coming first.
  if ((run % 2 == 0)); then pipe_floor; fi
  out=$(timing "$top" G "$(line "$last")" -- /bin/sh -c "cat '$log' | exec '$jorp'")
  pipe_g+=("$(field step_ms <<<"$out")")
  rss=$(field max_rss_kib <<<"$out")
  pipe_rss+=("$(awk -v k="$rss" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }')")
  if ((run % 2 == 1)); then pipe_floor; fi
  cat_wc+=("$(ms_of "cat '$log' | wc -l")")

  out=$(timing '"id"' G "(END)" k '"id"' 50% '"id"' -- "$jorp" "$one_line")
  line_g+=("$(nth_step 1 <<<"$out")")
  line_k+=("$(nth_step 2 <<<"$out")")
  line_pct+=("$(nth_step 3 <<<"$out")")
  out=$(timing '"id"' "/NEED.E"$'\r' NEEDLE -- "$jorp" "$one_line")
  line_search+=("$(nth_step 1 <<<"$out")")
  # Through cat, as with the log: grep prints the whole line to a pipe.
  line_grep+=("$(ms_of "grep -n NEEDLE '$one_line' | cat")")

  out=$(timing "$top" G "$(line "$last")" -- "$jorp" "$log")
  file_g+=("$(nth_step 1 <<<"$out")")
  rss=$(field max_rss_kib <<<"$out")
  file_rss+=("$(awk -v k="$rss" 'BEGIN { if (k == "-") print "-"; else printf "%.2f", k / 1024 }')")
  # A start takes a millisecond or two, less than the machine's jitter: the
  # median of eleven, jorp and head in turn.
  starts=() head_starts=()
  for _ in $(seq 11); do
    starts+=("$(timing "$top" -- "$jorp" "$log" | field start_ms)")
    head_starts+=("$(timing "$top" -- /usr/bin/head -n 23 "$log" | field start_ms)")
  done
  first+=("$(median "${starts[@]}")")
  head_first+=("$(median "${head_starts[@]}")")

  # The search starts once G is done: its prompt comes after the count of
  # the lines that G leaves behind. grep writes to a pipe, as to a
  # terminal: with its output on /dev/null it would stop at the first match.
  out=$(timing "$top" G "(END)" "?^FIRST.LINE"$'\r' "FIRST LINE" -- "$jorp" "$log")
  file_g_prompt+=("$(nth_step 1 <<<"$out")")
  back+=("$(nth_step 2 <<<"$out")")
  grep_n+=("$(ms_of "grep -n '^FIRST.LINE' '$log' | cat")")

  out=$(timing "$top" = "/$last byte" -- "$jorp" -N "$log")
  eq+=("$(nth_step 1 <<<"$out")")
  wc_l+=("$(ms_of "wc -l '$log'")")

  pass+=("$(ms_of "'$jorp' '$log' > /dev/null")")
  cat_f+=("$(ms_of "cat '$log' > /dev/null")")

  out=$(timing "$top" "${spaces[@]}" -- "$jorp" "$log")
  space+=("$(median $(awk '$1 == "step_ms" { print $2 }' <<<"$out"))")
  keys=()
  for _ in $(seq 50); do keys+=(x x); done
  out=$(timing ready "${keys[@]}" -- /bin/sh -c 'stty -icanon; echo ready; exec head -c 51 > /dev/null')
  echo_ms+=("$(median $(awk '$1 == "step_ms" { print $2 }' <<<"$out"))")
done

# The write calls of each SPACE, under strace (its own run: tracing slows it).
trace="$work/trace"
timing "$top" "${spaces[@]:0:20}" -- /usr/bin/strace -f -qq -e trace=read,write \
  -o "$trace" "$jorp" "$log" > /dev/null
writes=$(awk '/read\(0, " "/ { keys++; after = 1; next } /read\(0,/ { after = 0 }
              after && /write\(1,/ { w++ } END { printf "%.2f", keys ? w / keys : -1 }' "$trace")

echo
printf '%-52s %-30s %-6s %s %s\n' figure "median (spread)" unit "" limit
row "cat F | jorp, G to the last screen, / cat F | wc -l" "$(ratios "${pipe_g[*]}" "${cat_wc[*]}")" x "<=" 1.3
row "  the pipe moved to a file alone, / cat F | wc -l" "$(ratios "${spill_floor[*]}" "${cat_wc[*]}")" x ">=" 0
row "  that G, / the pipe moved to a file alone" "$(ratios "${pipe_g[*]}" "${spill_floor[*]}")" x ">=" 0
row "resident memory after that G" "${pipe_rss[*]}" MiB "<=" 64
row "G on a file that is one ${line_mib} MiB line" "${line_g[*]}" ms "<=" 500
row "then k" "${line_k[*]}" ms "<=" 500
row "then 50%" "${line_pct[*]}" ms "<=" 500
row "/ to the match near the end of that line, / grep -n" "$(ratios "${line_search[*]}" "${line_grep[*]}")" x "<=" 2
row "  that / in ms" "${line_search[*]}" ms ">=" 0
row "? from the end to line 1, / grep -n" "$(ratios "${back[*]}" "${grep_n[*]}")" x "<=" 2
row "-N, then =, to the line count, / wc -l" "$(ratios "${eq[*]}" "${wc_l[*]}")" x "<=" 1.5
row "jorp F > /dev/null, / cat F > /dev/null" "$(ratios "${pass[*]}" "${cat_f[*]}")" x "<=" 1.05
row "start to the first screen, / head" "$(ratios "${first[*]}" "${head_first[*]}")" x "<=" 1.1
row "G on the file" "${file_g[*]}" ms "<=" 5
row "  the same G, to its prompt (after the line count)" "${file_g_prompt[*]}" ms ">=" 0
row "SPACE to the next screen (median of 50)" "${space[*]}" ms "<=" \
  "$(awk -v e="$(median "${echo_ms[@]}")" 'BEGIN { printf "%.3f", e + 0.1 }')"
row "  the terminal's echo of a key (median of 50)" "${echo_ms[*]}" ms ">=" 0
row "  write calls per SPACE (strace, 20 SPACEs)" "$writes" calls "<=" 1
row "resident memory after G on the file" "${file_rss[*]}" MiB "<=" 4
echo
echo "raw: / on the line ${line_search[*]} ms; grep ${line_grep[*]} ms;"
echo "raw: pipe G ${pipe_g[*]} ms; cat|wc ${cat_wc[*]} ms; cat|pipe_spill ${spill_floor[*]} ms; ? ${back[*]} ms; grep ${grep_n[*]} ms;" \
     "= ${eq[*]} ms; wc ${wc_l[*]} ms; pass ${pass[*]} ms; cat ${cat_f[*]} ms;" \
     "first ${first[*]} ms; head ${head_first[*]} ms"
