// Writes a generated history folder: realistic messages of the benchmarks' category, named as
// the client names them. Natively, a folder of 100,000 messages takes seconds; written under
// Wine, every new name costs a search of the folder.
// Usage: write_bench_history FOLDER COUNT
#include "bench/BenchHistory.h"
#include "bench/PlainCalls.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: write_bench_history FOLDER COUNT\n");
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        krv::bench::WriteHistory(krv::bench::StoreFolder(argv[1]), std::atoi(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_bench_history: %s\n", error.what());
        return 1;
    }
    return 0;
}
