// The folders of the messages that an export plan names: each message read as the preview reads
// it, and unless its folder is in place, its page set and its page written into a folder of its
// own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ExportPlan.h"

namespace krvmsg::archive {

// Called after each message with the messages done and their total.
using ExportProgress = std::function<void(std::size_t done, std::size_t total)>;

// Reads the message of each job of plan, for its title and the reader's error, and writes the
// folders that the jobs ask for; up to threads messages are read and written side by side. The
// first error stops the work and reaches the caller. Progress counts the kept messages as done.
void WriteMessageFolders(const std::string& historyDir, ExportPlan& plan, ArchiveFolder& archive,
                         const ExportProgress& progress, unsigned threads);

}  // namespace krvmsg::archive
