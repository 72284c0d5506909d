// Child processes of the benchmarks: the peak resident memory of a program run to its end, and
// the output of one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace krv::bench {

// Runs arguments[0] with arguments, its standard output thrown away, and returns its peak
// resident memory in bytes as the system accounts it to the parent. Linux counts in it what the
// parent had resident when it started the child, so call it from a small process (peak_rss).
// Raises an error when the child cannot be started or does not exit with status 0.
std::size_t PeakResidentMemory(const std::vector<std::string>& arguments);

// Runs arguments[0] with arguments and returns its standard output. Raises an error when the
// child cannot be started or does not exit with status 0.
std::string OutputOf(const std::vector<std::string>& arguments);

}  // namespace krv::bench
