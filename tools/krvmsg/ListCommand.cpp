// krvmsg list HISTORY_DIR CATEGORY
#include <algorithm>
#include <vector>

#include "message_store/HistoryFolder.h"
#include "message_store/ReadAhead.h"
#include "tools/krvmsg/Commands.h"
#include "tools/krvmsg/Output.h"

namespace krvmsg {

int RunList(const Arguments& args) {
    if (args.size() != 2 || args[0].empty()) {
        throw UsageError("list needs a history folder and a category number");
    }
    if (!IsCategoryNumber(args[1])) {
        throw UsageError("not a category number: " + args[1]);
    }
    // The folder keeps the system's spelling; only a separator is added for the names after it.
    const std::string historyDir = JoinPath(args[0], "");

#ifdef _WIN32
    // Wine's server serialises every open: reads from the page cache stay one by one.
    const krv::ReadAheadDepth depth = krv::MachineReadAheadDepth();
#else
    const krv::ReadAheadDepth depth = krv::MachineRunsReadAheadDepth();
#endif
    std::vector<krv::HistoryEntry> entries;
    krv::ListCategoryMessages(
        historyDir, args[1], [&](const krv::HistoryEntry& entry) { entries.push_back(entry); },
        depth);
    // Newest first, as the window sorts its list; equal captions stay in the order found.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return krv::CompareDateCaptions(a.dateCaption, b.dateCaption) < 0;
    });
    for (const auto& entry : entries) {
        PrintLine(entry.dateCaption + "\t" + entry.title + "\t" + entry.fileName);
    }
    // A message that could not be read is listed all the same, as the window lists it; the
    // reason follows on standard error and the status says that something was missing.
    int status = 0;
    for (const auto& entry : entries) {
        if (!entry.readError.empty()) {
            PrintError(entry.fileName + ": " + entry.readError);
            status = 1;
        }
    }
    return status;
}

}  // namespace krvmsg
