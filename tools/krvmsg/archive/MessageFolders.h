// The folders of the messages that an export plan names: each message read as the preview reads
// it, and unless its folder is in place, its page set and its page written into a folder of its
// own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ExportPlan.h"

namespace krvmsg::archive {

// Called after each message with the messages done and their total.
using ExportProgress = std::function<void(std::size_t done, std::size_t total)>;
// Called with the index of each message read in the plan's messages and its text
// (krv::MessageText; its title alone when the reader refuses the file), from the thread that read
// it.
using MessageTextSink = std::function<void(std::size_t message, std::string_view text)>;

// Reads the message of each job of plan, for its title and the reader's error, and writes the
// folders that the jobs ask for; up to threads messages are read and written side by side. The
// first error stops the work and reaches the caller. Progress counts the kept messages as done.
// The text of each message read goes to keepText, unless it is empty.
void WriteMessageFolders(const std::string& historyDir, ExportPlan& plan, ArchiveFolder& archive,
                         const ExportProgress& progress, unsigned threads,
                         const MessageTextSink& keepText = {});

}  // namespace krvmsg::archive
