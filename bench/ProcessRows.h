// Rows of the native benchmark table that run krvmsg as a process: its peak memory, and the
// export of a whole history folder beside the floor of copying it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/PairTable.h"

namespace krv::bench {

// The peak resident memory of arguments run to their end, measured by the small peak_rss
// program, against limit.
TableRow PeakMemoryRow(const std::string& work, const std::vector<std::string>& arguments,
                       std::size_t limit);

// `krvmsg export` of the history folder (messages of kCategory) into a folder beside it, first
// into an empty folder and then again with nothing changed, each against the floor of reading
// every message file and writing as many bytes into as many files; then the peak memory of both
// against 2 x largest message + 16 MiB. Each time is the fastest of a few rounds.
std::vector<TableRow> ExportRows(const std::filesystem::path& history, std::size_t largestMessage,
                                 int messages, const std::string& krvmsg,
                                 const std::string& peakRss);

}  // namespace krv::bench
