// Prints the peak resident memory in bytes of a program run to its end, its standard output
// thrown away. A small process of its own, so that its own memory stays below the program's.
// Usage: peak_rss PROGRAM [ARGUMENT...]
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/ChildProcess.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: peak_rss PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    try {
        const std::size_t peak =
            krv::bench::PeakResidentMemory(std::vector<std::string>(argv + 1, argv + argc));
        std::printf("%zu\n", peak);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "peak_rss: %s\n", error.what());
        return 1;
    }
    return 0;
}
