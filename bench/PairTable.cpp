#include "bench/PairTable.h"

#include <algorithm>
#include <array>

namespace krv::bench {
namespace {

const TableRow kColumns = {"work", "time", "floor", "time", "ratio", "target", "meets"};

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string FormatSeconds(double seconds) {
    constexpr std::array<std::pair<double, const char*>, 4> kUnits = {
        {{1.0, "s"}, {1e-3, "ms"}, {1e-6, "us"}, {1e-9, "ns"}}};
    for (const auto& [scale, unit] : kUnits) {
        if (seconds >= scale || scale == kUnits.back().first) {
            const double value = seconds / scale;
            const char* format = value >= 100 ? "%.0f " : value >= 10 ? "%.1f " : "%.2f ";
            return Format(format, value) + unit;
        }
    }
    return {};
}

TableRow PairRow(const BenchPair& pair, double workSeconds, double floorSeconds, bool withTargets,
                 const std::string& error) {
    if (!error.empty()) {
        return {pair.work, "failed: " + error, pair.floor, "", "", "", ""};
    }
    const double ratio = workSeconds / floorSeconds;
    TableRow row = {pair.work,
                    FormatSeconds(workSeconds),
                    pair.floor,
                    FormatSeconds(floorSeconds),
                    Format("%.2f", ratio),
                    "",
                    ""};
    if (withTargets && pair.target) {
        row[5] = Format("<= %.2f", *pair.target);
        row[6] = ratio <= *pair.target ? "yes" : "NO";
    }
    return row;
}

void PrintTable(std::FILE* out, const std::string& heading, const std::vector<TableRow>& rows) {
    std::vector<std::size_t> widths(kColumns.size());
    const auto fit = [&](const TableRow& row) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    };
    fit(kColumns);
    for (const TableRow& row : rows) {
        fit(row);
    }
    std::fprintf(out, "\n%s\n", heading.c_str());
    const auto print = [&](const TableRow& row) {
        std::string line;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const std::string& cell = row[column];
            // Times and ratios read best aligned to the right, names to the left.
            const bool right = column == 1 || column == 3 || column == 4;
            const std::string pad(widths[column] - cell.size(), ' ');
            line += (right ? pad + cell : cell + pad) + "  ";
        }
        line.erase(line.find_last_not_of(' ') + 1);
        std::fprintf(out, "%s\n", line.c_str());
    };
    print(kColumns);
    for (const TableRow& row : rows) {
        print(row);
    }
}

}  // namespace krv::bench
