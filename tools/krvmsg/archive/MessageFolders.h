// The folders of the messages that an export plan names: each message read as the preview reads
// it, and unless its folder is in place, its page set and its page written into a folder of its
// own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "message_store/ReadAhead.h"
#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ExportPlan.h"

namespace krvmsg::archive {

// Called after each message with the messages done and their total.
using ExportProgress = std::function<void(std::size_t done, std::size_t total)>;
// Called with the index of each message read in the plan's messages and its text
// (krv::MessageText; its title alone when the reader refuses the file), from the thread that read
// it.
using MessageTextSink = std::function<void(std::size_t message, std::string_view text)>;

// Messages are read and written on two threads where the machine has two cores, both started
// with the first message: the work is mostly the system's creating files, which a thread pays for
// whether the message comes from the page cache or not. Each thread takes runs of messages, so
// that the threads meet once for many messages rather than several times for each.
krv::ReadAheadDepth ExportDepth();

// Reads the message of each job of plan, for its title and the reader's error, and writes the
// folders that the jobs ask for, the messages read ahead (ReadAhead.h) on depth.threads threads.
// A message over 1 MiB is read and written while no other is, so that the messages held at once
// never take more than twice the largest one beside a few small ones. The first error in the
// jobs' order stops the work and reaches the caller once every thread has ended. Progress counts
// the kept messages as done, and each job as done in the jobs' order. The text of each message
// read goes to keepText, on the thread that read it, unless keepText is empty.
void WriteMessageFolders(const std::string& historyDir, ExportPlan& plan, ArchiveFolder& archive,
                         const ExportProgress& progress, krv::ReadAheadDepth depth,
                         const MessageTextSink& keepText = {});

}  // namespace krvmsg::archive
