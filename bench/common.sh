# Sourced by the benchmark scripts, from the repository's top directory.
# BUILD_DIR (default build-bench) is configured with -DJORP_BENCH=ON; a new
# one is made Release without tests.
build="${BUILD_DIR:-build-bench}"

bench_build() {  # bench_build TARGET...
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DJORP_TESTS=OFF -DJORP_BENCH=ON >/dev/null
  else
    cmake -S . -B "$build" -DJORP_BENCH=ON >/dev/null
  fi
  cmake --build "$build" -j"$(nproc)" --target "$@" >/dev/null
}

best_ms() {  # best_ms RUNS COMMAND...: the best wall time of the runs, in ms
  local runs=$1 best=""
  shift
  for _ in $(seq "$runs"); do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
