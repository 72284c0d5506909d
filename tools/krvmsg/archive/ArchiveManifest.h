// The archive's record of what it holds: for each message file exported, the stamp it had (size,
// time of change, file or folder), the folder it went to and what its category page shows of it.
// An export reads it to keep what has not changed and writes it after the pages.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/krvmsg/archive/ArchivedMessage.h"

namespace krvmsg::archive {

std::string FormatManifest(std::span<const ArchivedMessage> messages);

// The messages that text records; none when text is not a manifest of this version, so that an
// export from another version, or a damaged manifest, rewrites everything.
std::vector<ArchivedMessage> ParseManifest(std::string_view text);

}  // namespace krvmsg::archive
