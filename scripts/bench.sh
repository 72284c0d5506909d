#!/usr/bin/env bash
# Builds and runs the benchmarks: the store's work beside its floors, the same unavoidable work
# done with plain system calls. First the optimised native build through Google Benchmark, with
# the targets; then the Windows build under Wine, ratios only.
# Usage: scripts/bench.sh [MESSAGES]   (messages in the generated history folder; the benchmarks
# have their own number unless given)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

messages=${1:-}
jobs=$(nproc)

# Builds only what the benchmarks need; the build's output is shown when it fails.
build() {
    local preset=$1
    shift
    mkdir -p build
    local log=build/bench-$preset.log
    if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" --target "$@"; } \
        >"$log" 2>&1; then
        cat "$log" >&2
        echo "bench.sh: the $preset build failed" >&2
        exit 1
    fi
}
build native-release store_bench
build windows store_bench

build/native-release/bench/store_bench ${messages:+"--messages=$messages"}
(
    export KRV_OWN_DISPLAY=1
    source scripts/wine-env.sh build/windows
    trap krv_wine_stop EXIT
    wine build/windows/bench/store_bench.exe ${messages:+"$messages"} | tr -d '\r'
)
