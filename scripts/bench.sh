#!/usr/bin/env bash
# Builds and runs the benchmarks: the store's work beside its floors, the same unavoidable work
# done with plain system calls. First the optimised native build through Google Benchmark, with
# the targets; then the Windows build under Wine, ratios only.
# Last, the window's listing under Wine: a click on a category of MESSAGES and of ten times as
# many messages (10,000 and 100,000 unless given), beside the plain reads and a bare list view.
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
build native-release store_bench write_bench_history
build windows store_bench window_listing_bench

build/native-release/bench/store_bench ${messages:+"--messages=$messages"}
(
    export KRV_OWN_DISPLAY=1
    source scripts/wine-env.sh build/windows
    trap krv_wine_stop EXIT
    wine build/windows/bench/store_bench.exe ${messages:+"$messages"} | tr -d '\r'
)

# The window's history folders are written natively: under Wine every new name costs a search
# of the folder. The larger one takes about 2 GB while it is timed.
window_sizes=("${messages:-10000}" "$((${messages:-10000} * 10))")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for size in "${window_sizes[@]}"; do
    build/native-release/bench/write_bench_history "$scratch/$size/history" "$size"
done
(
    export KRV_OWN_DISPLAY=1
    source scripts/wine-env.sh build/windows
    trap krv_wine_stop EXIT
    folders=()
    for size in "${window_sizes[@]}"; do
        folders+=("$(winepath -w "$scratch/$size")")
    done
    wine build/windows/bench/window_listing_bench.exe 3 "${folders[@]}" | tr -d '\r'
)
