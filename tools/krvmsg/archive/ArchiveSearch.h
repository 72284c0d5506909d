// Brings the archive's search up to date with its messages: the search page, its script and the
// search data, every file that the messages no longer need removed.
#pragma once

#include <string>
#include <vector>

#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ArchivedMessage.h"

namespace krvmsg::archive {

// messages are every message of the archive, in their folders already. Each message's text is
// read from its file in historyDir; one the reader refuses is found by its title only.
void PublishSearch(ArchiveFolder& archive, const std::string& historyDir,
                   const std::vector<ArchivedMessage>& messages);

}  // namespace krvmsg::archive
