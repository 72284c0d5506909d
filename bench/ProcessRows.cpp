#include "bench/ProcessRows.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "bench/BenchHistory.h"
#include "bench/ChildProcess.h"
#include "bench/PlainCalls.h"
#include "platform/Platform.h"

namespace krv::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kExportRounds = 3;
constexpr int kSearchRounds = 5;

// The word searched for: of the generated messages, the titles of 99, 990 to 999 and 9900 to
// 9999 hold it, and nothing else does.
constexpr std::string_view kSearchWord = "第99";

std::string Mebibytes(std::size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MiB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The floor: every message file read whole and its bytes written into a file of its own.
void CopyMessages(const fs::path& history, const fs::path& copy, std::vector<char>& buffer) {
    const NativeString from = NativeFolder(history);
    const NativeString to = NativeFolder(copy);
    ForEachMessageName(from, std::to_string(kCategory), [&](NativeStringView name) {
        PlainReader file(from + NativeString(name));
        buffer.resize(file.Size());
        std::size_t have = 0;
        while (have < buffer.size()) {
            const std::size_t got = file.Read(buffer.data() + have, buffer.size() - have);
            if (got == 0) {
                throw std::runtime_error("a message file ended early");
            }
            have += got;
        }
        WritePlainFile(to + NativeString(name), buffer);
    });
}

// The program's path, looked for on PATH as a shell does.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    throw std::runtime_error(name + " not found on PATH");
}

// The number n of each message that the lines name: its page "<n>.htm", or its message file
// "...n<n>.msg" as the fourth field of a search's line.
std::set<int> FoundNumbers(const std::string& lines, bool searchLines) {
    std::set<int> numbers;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        std::string name = fs::path(line).stem().string();
        if (searchLines) {
            const std::size_t fileStart = line.find("\t", line.find("\t", line.find('\t') + 1) + 1);
            name = line.substr(fileStart + 1, line.find(".msg\t") - fileStart - 1);
            name = name.substr(name.rfind('n') + 1);
        }
        numbers.insert(std::stoi(name));
    }
    return numbers;
}

std::size_t CountEntries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TableRow PeakMemoryRow(const std::string& work, const std::vector<std::string>& arguments,
                       std::size_t limit) {
    const std::string floor = "none (limit: 2 x largest message + 16 MiB)";
    try {
        // Through the small peak_rss: a child of this large process would be charged with it.
        const std::size_t peak = std::stoull(OutputOf(arguments));
        return {work,
                Mebibytes(peak),
                floor,
                "",
                "",
                "<= " + Mebibytes(limit),
                peak <= limit ? "yes" : "NO"};
    } catch (const std::exception& error) {
        return {work, std::string("failed: ") + error.what(), floor, "", "", "", ""};
    }
}

std::vector<TableRow> ExportRows(const fs::path& history, std::size_t largestMessage, int messages,
                                 const std::string& krvmsg, const std::string& peakRss) {
    const fs::path out = history.parent_path() / "export";
    const fs::path copy = history.parent_path() / "copy";
    const std::vector<std::string> exportCommand = {krvmsg, "export", history.string(),
                                                    out.string()};
    const std::string what = "krvmsg export, " + std::to_string(messages) + " messages";
    const BenchPair first{what + ", first", "read every message file, write as many bytes", nullptr,
                          nullptr, 2.0};
    const BenchPair again{what + ", again, nothing changed", first.floor, nullptr, nullptr, 0.2};
    std::vector<TableRow> rows;
    try {
        double firstTime = std::numeric_limits<double>::infinity();
        double againTime = firstTime;
        double floorTime = firstTime;
        std::vector<char> buffer;
        for (int round = 0; round < kExportRounds; ++round) {
            fs::remove_all(out);
            fs::remove_all(copy);
            fs::create_directory(copy);
            // Each timing starts with nothing of the one before left to write back.
            ::sync();
            firstTime = std::min(firstTime, Seconds([&] { OutputOf(exportCommand); }));
            againTime = std::min(againTime, Seconds([&] { OutputOf(exportCommand); }));
            ::sync();
            floorTime = std::min(floorTime, Seconds([&] { CopyMessages(history, copy, buffer); }));
        }
        // Neither may time less than it claims.
        if (CountEntries(out / "messages") != static_cast<std::size_t>(messages) ||
            CountEntries(copy) != static_cast<std::size_t>(messages)) {
            throw std::runtime_error("the export or the copy missed messages");
        }
        rows.push_back(PairRow(first, firstTime, floorTime, true));
        rows.push_back(PairRow(again, againTime, floorTime, true));
    } catch (const std::exception& error) {
        rows.push_back(PairRow(first, 0, 0, true, error.what()));
    }
    const std::size_t limit = 2 * largestMessage + (std::size_t{16} << 20);
    std::vector<std::string> measured = {peakRss};
    measured.insert(measured.end(), exportCommand.begin(), exportCommand.end());
    fs::remove_all(out);
    rows.push_back(PeakMemoryRow(what + ", first: peak RSS", measured, limit));
    rows.push_back(PeakMemoryRow(what + ", again: peak RSS", measured, limit));
    fs::remove_all(out);
    fs::remove_all(copy);
    return rows;
}

std::vector<TableRow> SearchRows(const fs::path& history, std::size_t largestMessage, int messages,
                                 const std::string& krvmsg, const std::string& peakRss) {
    const fs::path pages = history.parent_path() / "pages";
    const std::vector<std::string> searchCommand = {krvmsg, "search", history.string(),
                                                    std::string(kSearchWord)};
    const std::string what = "krvmsg search, " + std::to_string(messages) + " messages";
    const BenchPair pair{what, "grep -rlF of the word over the pages stored plain", nullptr,
                         nullptr, 1.0};
    std::vector<TableRow> rows;
    try {
        fs::create_directory(pages);
        for (int number = 0; number < messages; ++number) {
            std::ofstream(pages / (std::to_string(number) + ".htm"), std::ios::binary)
                << RealisticMessage(number).page;
        }
        const std::vector<std::string> grepCommand = {
            FindProgram("grep"), "-rlF", platform::Utf8ToGbk(kSearchWord), pages.string()};
        // The first runs warm the page cache and give the sets to compare.
        const std::set<int> found = FoundNumbers(OutputOf(searchCommand), true);
        const std::set<int> grepped = FoundNumbers(OutputOf(grepCommand), false);
        if (found != grepped || found.empty()) {
            throw std::runtime_error("the search found " + std::to_string(found.size()) +
                                     " messages, grep " + std::to_string(grepped.size()) +
                                     ", not the same ones");
        }
        double searchTime = std::numeric_limits<double>::infinity();
        double grepTime = searchTime;
        for (int round = 0; round < kSearchRounds; ++round) {
            searchTime = std::min(searchTime, Seconds([&] { OutputOf(searchCommand); }));
            grepTime = std::min(grepTime, Seconds([&] { OutputOf(grepCommand); }));
        }
        rows.push_back(PairRow({what + " (" + std::to_string(found.size()) + " found, as grep)",
                                pair.floor, nullptr, nullptr, pair.target},
                               searchTime, grepTime, true));
    } catch (const std::exception& error) {
        rows.push_back(PairRow(pair, 0, 0, true, error.what()));
    }
    fs::remove_all(pages);
    std::vector<std::string> measured = {peakRss};
    measured.insert(measured.end(), searchCommand.begin(), searchCommand.end());
    rows.push_back(
        PeakMemoryRow(what + ": peak RSS", measured, 2 * largestMessage + (std::size_t{16} << 20)));
    return rows;
}

}  // namespace krv::bench
