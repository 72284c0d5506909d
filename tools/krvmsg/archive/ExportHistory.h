// Exports a whole history folder into an archive folder, or brings the archive up to date: each
// message file in a folder of its own (its page set and its page), a page per category and the
// index, then the manifest, then the removal of what the pages no longer link.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/MessageFolders.h"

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

// historyDir is the history folder with its trailing separator, as the store spells paths.
// depth.threads is at most the number of messages read and written side by side.
ExportResult ExportHistory(const std::string& historyDir, ArchiveFolder& archive,
                           const ExportProgress& progress,
                           krv::ReadAheadDepth depth = ExportDepth());

}  // namespace krvmsg::archive
