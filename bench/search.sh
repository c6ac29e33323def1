#!/usr/bin/env bash
# Search speed on a large log (1 GiB by default), in one run:
#  - a forward search for a pattern found only on the last line, through
#    search_run (bench/search_time.cpp, default buffers, line numbers on),
#    against `grep -n` for the same pattern on the same page-cached file,
#    best of 5 each; the aim is at most twice grep's time;
#  - with -g 2, the time to build a screen of 23 rows of a file with a
#    match on every line, scrolling and with nothing prepared; the aim is
#    under 5 ms.
#   bench/search.sh [size-in-MiB]            (default 1024)
# SEARCH_LOG=FILE keeps the generated log there (and uses it when present).
# BUILD_DIR: see bench/common.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib="${1:-1024}"
. bench/common.sh
bench_build search_time
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# SEARCH_LOG names a log made by an earlier run, to be used again.
log="${SEARCH_LOG:-$work/log.txt}"

# Log lines of 60 to 140 bytes; the last one alone holds the needle.
[ -f "$log" ] || python3 - "$log" "$size_mib" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
levels = ["INFO", "DEBUG", "WARN", "INFO", "INFO"]
words = "request served from cache in user session token refresh upstream latency ok".split()
n, total = 0, 0
with open(path, "w") as f:
    while total < size:
        chunk = []
        for _ in range(100000):
            n += 1
            tail = " ".join(words[(n + j) % len(words)] for j in range(n % 9 + 2))
            chunk.append("2026-12-12 %02d:%02d:%02d.%03d %s [worker-%d] %s id=%d\n" % (
                n // 3600000 % 24, n // 60000 % 60, n // 1000 % 60, n % 1000,
                levels[n % 5], n % 16, tail, n))
        text = "".join(chunk)
        f.write(text)
        total += len(text)
    f.write("2026-12-12 23:59:59.999 ERROR [worker-0] disk quota exceeded id=%d\n" % (n + 1))
PY
cat "$log" >/dev/null
echo "file: $(stat -c %s "$log") bytes, $(tail -c 200 "$log" | tail -1 | sed 's/.*id=//') lines"

pattern='quota exceeded'
grep_ms=$(best_ms 5 grep -n "$pattern" "$log")
jorp_ms=$(best_ms 5 "$build/bench/search_time" "$log" "$pattern")
echo "search for '$pattern' (last line only): grep -n ${grep_ms} ms, jorp ${jorp_ms} ms (process included)," \
     "$(awk -v a="$jorp_ms" -v b="$grep_ms" 'BEGIN { printf "%.2f", a / b }') times grep"
"$build/bench/search_time" "$log" "$pattern"

# Every line matches: the first 200000 lines of the log.
head -n 200000 "$log" >"$work/every.txt"
"$build/bench/search_time" --screens "$work/every.txt" 'id='
