#!/usr/bin/env bash
# Builds and runs the benchmarks: the store's work beside its floors, the same unavoidable work
# done with plain system calls. First the optimised native build through Google Benchmark, with
# the targets; then the Windows build under Wine, ratios only.
# Last, the window's listing under Wine: a click on a category of MESSAGES and of ten times as
# many messages (10,000 and 100,000 unless given), beside the plain reads and a bare list view.
# With --cold, the listing is timed from the disk instead: `krvmsg list` beside `xargs -P16 cat`
# of the same files and the window's click beside the same reads done by 16 threads under the
# same Wine server, the page cache dropped before each (which takes root); then from the page
# cache, `krvmsg list` beside `cat` and the window's click at MESSAGES and ten times as many.
# Usage: scripts/bench.sh [--cold] [MESSAGES]   (messages in the generated history folder; the
# benchmarks have their own number unless given)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cold=
if [ "${1:-}" = --cold ]; then
    cold=1
    shift
fi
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

# The window's benchmark over the program folders given, under Wine.
window_listing_bench() {
    (
        export KRV_OWN_DISPLAY=1
        source scripts/wine-env.sh build/windows
        trap krv_wine_stop EXIT
        # The folders in Windows' form.
        local arguments=()
        for argument in "$@"; do
            if [ -d "$argument" ]; then
                arguments+=("$(winepath -w "$argument")")
            else
                arguments+=("$argument")
            fi
        done
        # Line by line: a line may ask for an answer.
        wine build/windows/bench/window_listing_bench.exe "${arguments[@]}" | stdbuf -oL tr -d '\r'
    )
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The window's history folders are written natively: under Wine every new name costs a search
# of the folder. The larger one takes about 2 GB while it is timed.
window_sizes=("${messages:-10000}" "$((${messages:-10000} * 10))")
write_history() {
    [ -d "$scratch/$1/history" ] ||
        build/native-release/bench/write_bench_history "$scratch/$1/history" "$1"
}

# The click on MESSAGES and on ten times as many messages, from the page cache.
warm_window() {
    local folders=()
    for size in "${window_sizes[@]}"; do
        write_history "$size"
        folders+=("$scratch/$size")
    done
    window_listing_bench 3 "${folders[@]}"
}

# Milliseconds that a command takes, its output dropped.
milliseconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# The smallest of the numbers given.
fastest() {
    printf '%s\n' "$@" | sort -n | head -n 1
}

# One row: what was timed beside its floor, their ratio and whether it meets the target.
ratio_row() {
    awk -v what="$1" -v time="$2" -v floor_name="$3" -v floor="$4" -v target="$5" 'BEGIN {
        ratio = time / floor
        printf "%s %d ms, %s %d ms: %.2f x, %s (at most %.2f)\n", what, time, floor_name, floor,
            ratio, ratio <= target ? "met" : "MISSED", target
    }'
}

drop_page_cache() {
    sync && echo 3 >/proc/sys/vm/drop_caches
}

# The files of the generated category, in the order of the folder search.
message_files() {
    find "$1" -maxdepth 1 -name '4=*.msg' -print0
}
parallel_cat() {
    message_files "$1" | xargs -0 -P16 -n64 cat
}
plain_cat() {
    message_files "$1" | xargs -0 cat
}

# The window's click from the disk: the benchmark asks for the page cache to be dropped on a
# line of its own and waits for any line in answer; its other lines are shown.
cold_window() {
    coproc bench { window_listing_bench 3 --cold "$1"; }
    # Bash forgets the number once the process has ended.
    local pid=$bench_PID line
    while IFS= read -r line <&"${bench[0]}"; do
        if [ "$line" = "drop the page cache" ]; then
            drop_page_cache
            echo done >&"${bench[1]}"
        else
            echo "$line"
        fi
    done
    wait "$pid"
}

cold_bench() {
    local size=${messages:-10000} rounds=5
    local history=$scratch/$size/history krvmsg=build/native-release/tools/krvmsg/krvmsg
    write_history "$size"
    local lists=() cats=()
    if (drop_page_cache) 2>/dev/null; then
        echo "Cold cache: the page cache is dropped before each timing ($rounds rounds, fastest)"
        for _ in $(seq "$rounds"); do
            drop_page_cache
            lists+=("$(milliseconds "$krvmsg" list "$history" 4)")
            drop_page_cache
            cats+=("$(milliseconds parallel_cat "$history")")
        done
        ratio_row "$size messages, cold cache: krvmsg list" "$(fastest "${lists[@]}")" \
            "xargs -P16 cat" "$(fastest "${cats[@]}")" 1.25
        cold_window "$scratch/$size"
    else
        echo "Cold cache: not measured: the page cache cannot be dropped here (it takes root" \
            "and a writable /proc/sys/vm/drop_caches)"
    fi

    echo "Warm cache ($((rounds + 2)) rounds, fastest)"
    lists=()
    cats=()
    plain_cat "$history" >/dev/null
    for _ in $(seq "$((rounds + 2))"); do
        lists+=("$(milliseconds "$krvmsg" list "$history" 4)")
        cats+=("$(milliseconds plain_cat "$history")")
    done
    ratio_row "$size messages, warm cache: krvmsg list" "$(fastest "${lists[@]}")" cat \
        "$(fastest "${cats[@]}")" 0.25
    warm_window
}

if [ -n "$cold" ]; then
    cold_bench
    exit
fi

build/native-release/bench/store_bench ${messages:+"--messages=$messages"}
(
    export KRV_OWN_DISPLAY=1
    source scripts/wine-env.sh build/windows
    trap krv_wine_stop EXIT
    wine build/windows/bench/store_bench.exe ${messages:+"$messages"} | tr -d '\r'
)
warm_window
