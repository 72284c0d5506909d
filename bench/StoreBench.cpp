// The store's work beside its floors, natively through Google Benchmark: every work and every
// floor is one benchmark, their repetitions interleaved at random so that both meet the same
// load of the machine, and each is reported by its fastest repetition. Then the peak memory of
// `krvmsg list` over the generated history folder, `krvmsg export` of that folder, and
// `krvmsg search` of it beside grep.
// Usage: store_bench [--messages=N] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchHistory.h"
#include "bench/ChildProcess.h"
#include "bench/PairTable.h"
#include "bench/ProcessRows.h"
#include "bench/StorePairs.h"

namespace {

using krv::bench::BenchPair;

constexpr std::string_view kFloorSuffix = " | floor";

struct Timing {
    double fastest = std::numeric_limits<double>::infinity();
    std::string error;

    bool Ran() const {
        return fastest != std::numeric_limits<double>::infinity() || !error.empty();
    }
};

// Keeps the fastest repetition of each benchmark by name and prints nothing.
class FastestRuns : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) {
                continue;
            }
            Timing& timing = timings_[run.run_name.function_name];
            if (run.error_occurred) {
                timing.error = run.error_message;
            } else if (run.iterations > 0) {
                timing.fastest = std::min(timing.fastest, run.real_accumulated_time /
                                                              static_cast<double>(run.iterations));
            }
        }
    }

    const Timing& Of(const std::string& name) { return timings_[name]; }

  private:
    std::map<std::string, Timing> timings_;
};

void Time(benchmark::State& state, const std::function<void()>& work) {
    try {
        for (auto _ : state) {
            work();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

krv::bench::TableRow MemoryRow(const krv::bench::StorePairs& suite, int messages) {
    return krv::bench::PeakMemoryRow(
        "krvmsg list, " + std::to_string(messages) + " messages: peak RSS",
        {KRV_PEAK_RSS_PATH, KRV_KRVMSG_PATH, "list", suite.HistoryFolder().string(),
         std::to_string(krv::bench::kCategory)},
        2 * suite.LargestHistoryMessage() + (std::size_t{16} << 20));
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults first, so that the same flags given on the command line win.
    std::vector<std::string> arguments = {
        argv[0], "--benchmark_repetitions=" + std::to_string(krv::bench::kDefaultRounds),
        "--benchmark_min_time=0.05", "--benchmark_enable_random_interleaving=true"};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    int count = static_cast<int>(pointers.size());
    benchmark::Initialize(&count, pointers.data());

    constexpr std::string_view kMessagesFlag = "--messages=";
    int messages = krv::bench::kDefaultHistoryMessages;
    for (int i = 1; i < count; ++i) {
        const std::string_view argument = pointers[i];
        if (!argument.starts_with(kMessagesFlag)) {
            std::fprintf(stderr, "store_bench: unknown argument %s\n", pointers[i]);
            return 2;
        }
        messages = std::atoi(pointers[i] + kMessagesFlag.size());
    }
    if (messages <= 0) {
        std::fprintf(stderr, "store_bench: --messages needs a positive number\n");
        return 2;
    }

    try {
        std::fprintf(stderr, "Writing the fixtures (%d history messages)...\n", messages);
        const krv::bench::StorePairs suite(messages);
        for (const BenchPair& pair : suite.Pairs()) {
            benchmark::RegisterBenchmark(pair.work.c_str(), [&pair](benchmark::State& state) {
                Time(state, pair.runWork);
            })->UseRealTime();
            benchmark::RegisterBenchmark(
                (pair.work + std::string(kFloorSuffix)).c_str(),
                [&pair](benchmark::State& state) { Time(state, pair.runFloor); })
                ->UseRealTime();
        }
        std::fprintf(stderr, "Timing %zu works and their floors...\n", suite.Pairs().size());
        FastestRuns reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        std::vector<krv::bench::TableRow> rows;
        for (const BenchPair& pair : suite.Pairs()) {
            const Timing& work = reporter.Of(pair.work);
            const Timing& floor = reporter.Of(pair.work + std::string(kFloorSuffix));
            if (!work.Ran() || !floor.Ran()) {
                continue;  // left out by --benchmark_filter
            }
            rows.push_back(krv::bench::PairRow(pair, work.fastest, floor.fastest, true,
                                               !work.error.empty() ? work.error : floor.error));
        }
        rows.push_back(MemoryRow(suite, messages));
        std::fprintf(stderr, "Timing krvmsg export...\n");
        for (krv::bench::TableRow& row :
             krv::bench::ExportRows(suite.HistoryFolder(), suite.LargestHistoryMessage(), messages,
                                    KRV_KRVMSG_PATH, KRV_PEAK_RSS_PATH)) {
            rows.push_back(std::move(row));
        }
        std::fprintf(stderr, "Timing krvmsg search and grep...\n");
        for (krv::bench::TableRow& row :
             krv::bench::SearchRows(suite.HistoryFolder(), suite.LargestHistoryMessage(), messages,
                                    KRV_KRVMSG_PATH, KRV_PEAK_RSS_PATH)) {
            rows.push_back(std::move(row));
        }
        krv::bench::PrintTable(stdout,
                               "Native Release build, Google Benchmark: fastest of the interleaved "
                               "repetitions of each work and each floor",
                               rows);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
