// Exports a whole history folder into an archive folder, or brings the archive up to date: each
// message file in a folder of its own (its page set and its page), a page per category and the
// index, then the manifest, then the removal of what the pages no longer link.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tools/krvmsg/archive/ArchiveFolder.h"

namespace krvmsg::archive {

struct RefusedMessage {
    std::string fileName;  // bare name, GBK
    std::string error;     // GBK
};

struct ExportResult {
    std::size_t messages = 0;
    std::size_t written = 0;  // the messages whose folder this export wrote
    // In the order of the category pages; each is listed there with the reader's error.
    std::vector<RefusedMessage> refused;
};

// Called after each message with the messages done and their total.
using ExportProgress = std::function<void(std::size_t done, std::size_t total)>;

// historyDir is the history folder with its trailing separator, as the store spells paths.
ExportResult ExportHistory(const std::string& historyDir, ArchiveFolder& archive,
                           const ExportProgress& progress);

}  // namespace krvmsg::archive
