// The one table that both runners print: each work with its time, its floor with its time, the
// ratio and, where the run judges it, the target and whether the ratio meets it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "bench/StorePairs.h"

namespace krv::bench {

using TableRow = std::vector<std::string>;

// "12.3 us", "4.56 ms": three figures in a unit that suits the value.
std::string FormatSeconds(double seconds);

// A pair's row. Without targets the last two columns stay empty; error, when not empty, stands
// in place of the times.
TableRow PairRow(const BenchPair& pair, double workSeconds, double floorSeconds, bool withTargets,
                 const std::string& error = {});

// Prints the heading, the column names and the rows, columns aligned.
void PrintTable(std::FILE* out, const std::string& heading, const std::vector<TableRow>& rows);

}  // namespace krv::bench
