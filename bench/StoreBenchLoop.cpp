// The store's work beside its floors in the Windows build, where Google Benchmark is not at
// hand: each work and its floor are timed in alternating rounds, each round a batch of calls
// long enough for the clock, and each is reported by its fastest round.
// Usage: store_bench [MESSAGES] [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>

#include "bench/BenchHistory.h"
#include "bench/PairTable.h"
#include "bench/StorePairs.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBatchSeconds = 0.02;

// Seconds per call, over a batch of calls.
double TimeBatch(const std::function<void()>& work, long calls) {
    const auto start = Clock::now();
    for (long call = 0; call < calls; ++call) {
        work();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(calls);
}

// The number of calls that a batch needs to last kBatchSeconds.
long BatchCalls(const std::function<void()>& work) {
    long calls = 1;
    while (TimeBatch(work, calls) * static_cast<double>(calls) < kBatchSeconds) {
        calls *= 2;
    }
    return calls;
}

}  // namespace

int main(int argc, char** argv) {
    const int messages = argc > 1 ? std::atoi(argv[1]) : krv::bench::kDefaultHistoryMessages;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : krv::bench::kDefaultRounds;
    if (messages <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: store_bench [MESSAGES] [ROUNDS]\n");
        return 2;
    }
    try {
        std::fprintf(stderr, "Writing the fixtures (%d history messages)...\n", messages);
        const krv::bench::StorePairs suite(messages);
        std::fprintf(stderr, "Timing %zu works and their floors...\n", suite.Pairs().size());
        std::vector<krv::bench::TableRow> rows;
        for (const krv::bench::BenchPair& pair : suite.Pairs()) {
            const long workCalls = BatchCalls(pair.runWork);
            const long floorCalls = BatchCalls(pair.runFloor);
            double work = TimeBatch(pair.runWork, workCalls);
            double floor = TimeBatch(pair.runFloor, floorCalls);
            for (int round = 1; round < rounds; ++round) {
                work = std::min(work, TimeBatch(pair.runWork, workCalls));
                floor = std::min(floor, TimeBatch(pair.runFloor, floorCalls));
            }
            rows.push_back(krv::bench::PairRow(pair, work, floor, false));
        }
        krv::bench::PrintTable(stdout,
                               "Windows build under Wine, own timing loop: fastest of " +
                                   std::to_string(rounds) +
                                   " alternating rounds of each work and its floor (no targets)",
                               rows);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
