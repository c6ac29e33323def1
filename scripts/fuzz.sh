#!/usr/bin/env bash
# The fuzz targets of tests/fuzz under libFuzzer (clang-14), built in
# build-fuzz/ (address and undefined-behaviour checks) and, for coverage,
# in build-fuzz-cov/ (profile instrumentation).
#   scripts/fuzz.sh --list              the target names, one a line
#   scripts/fuzz.sh TARGET SECONDS      fuzzes TARGET that long, one process;
#                                       non-zero on a crash or an oracle
#                                       failure, the input copied to build-fuzz/
#   scripts/fuzz.sh --coverage TARGET   line coverage of the target's module
#                                       over its seeds, crashers and what the
#                                       runs found (build-fuzz/runs/TARGET)
set -euo pipefail
cd "$(dirname "$0")/.."

# The source each target is there to cover.
declare -A MODULES=(
    [convert]=search/convert.cpp
    [history]=commands/history.cpp
    [key_compile]=commands/key_compile.cpp
    [key_decoder]=platform/key_decoder.cpp
    [key_file]=commands/key_file.cpp
    [line_assembly]=display/line_assembly.cpp
    [option_commands]=options/option_parse.cpp
    [option_strings]=options/option_parse.cpp
    [pattern]=search/pattern.cpp
    [prompt]=commands/prompt.cpp
    [sgr]=terminal/sgr.cpp
    [tag_formats]=navigation/tag_formats.cpp
)

targets() {
    for f in tests/fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done
}

usage() {
    echo "usage: scripts/fuzz.sh --list | TARGET SECONDS | --coverage TARGET" >&2
    exit 2
}

install_clang() {
    local rt=(/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a)
    if command -v clang++-14 >/dev/null && command -v llvm-cov-14 >/dev/null && [ -e "${rt[0]}" ]; then
        return
    fi
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-14 libclang-rt-14-dev llvm-14
}

# build DIR INSTRUMENT TARGET
build() {
    local dir="$1" instrument="$2" target="$3" launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Configured each time: a new target file is seen.
    mkdir -p "$dir"
    flock "$dir/.lock" env CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORP_FUZZ=ON "-DJORP_FUZZ_INSTRUMENT=$instrument" \
        "${launcher[@]}" >/dev/null
    # Two runs at a time share the build: one builds while the other waits.
    flock "$dir/.lock" nice -n 5 cmake --build "$dir" -j2 --target "${target}_fuzz" \
        >"$dir/build-$target.log" 2>&1 || { tail -40 "$dir/build-$target.log" >&2; exit 1; }
}

check_target() {
    [ -n "${MODULES[$1]:-}" ] && [ -f "tests/fuzz/$1_fuzz.cpp" ] || { echo "no fuzz target $1" >&2; exit 2; }
}

fuzz() {
    local target="$1" seconds="$2"
    check_target "$target"
    install_clang
    build build-fuzz "-fsanitize=fuzzer-no-link,address,undefined" "$target"
    local work="build-fuzz/runs/$target"
    rm -rf "$work/artifacts"
    mkdir -p "$work/corpus" "$work/artifacts"
    local status=0
    ASAN_OPTIONS=halt_on_error=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "build-fuzz/tests/fuzz/${target}_fuzz" "$work/corpus" "tests/fuzz/corpus/$target" \
        "-dict=tests/fuzz/dict/$target.dict" "-max_total_time=$seconds" -timeout=10 \
        -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
        "-artifact_prefix=$work/artifacts/" >"$work/log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -60 "$work/log"
        for f in "$work"/artifacts/*; do
            [ -e "$f" ] && cp "$f" "build-fuzz/$target-$(basename "$f")" && echo "input: build-fuzz/$target-$(basename "$f")"
        done
        exit 1
    fi
    grep -E '^#[0-9]+\s+DONE' "$work/log" | tail -1
    grep -E '^stat::' "$work/log"
}

coverage() {
    local target="$1"
    check_target "$target"
    install_clang
    build build-fuzz-cov "-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping" "$target"
    local work="build-fuzz-cov/runs/$target" binary="build-fuzz-cov/tests/fuzz/${target}_fuzz"
    rm -rf "$work"
    mkdir -p "$work" "build-fuzz/runs/$target/corpus"
    LLVM_PROFILE_FILE="$work/run.profraw" "$binary" -runs=0 -close_fd_mask=3 \
        "build-fuzz/runs/$target/corpus" "tests/fuzz/corpus/$target" "tests/fuzz/crashers/$target" \
        >"$work/log" 2>&1
    llvm-profdata-14 merge -sparse "$work/run.profraw" -o "$work/run.profdata"
    # The report names sources as the build saw them; its header and the
    # module's row are kept.
    llvm-cov-14 report "$binary" "-instr-profile=$work/run.profdata" |
        grep -E "^Filename|/${MODULES[$target]} "
}

case "${1:-}" in
--list) targets ;;
--coverage) [ $# -eq 2 ] || usage; coverage "$2" ;;
-* | "") usage ;;
*) [ $# -eq 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || usage; fuzz "$1" "$2" ;;
esac
