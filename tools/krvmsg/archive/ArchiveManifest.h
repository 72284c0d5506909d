// The archive's record of what it holds: for each message file exported, the stamp it had (size,
// time of change, file or folder), the folder it went to and what its category page shows of it.
// An export reads it to keep what has not changed and writes it after the pages.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace krvmsg::archive {

struct ManifestEntry {
    platform::PathStamp stamp;
    std::string folder;
    std::string title;      // GBK
    std::string readError;  // GBK
};

// Keyed by bare name (GBK).
using Manifest = std::map<std::string, ManifestEntry>;

std::string FormatManifest(const Manifest& manifest);

// The manifest that text holds; empty when text is not a manifest of this version, so that an
// export from another version, or a damaged manifest, rewrites everything.
Manifest ParseManifest(std::string_view text);

}  // namespace krvmsg::archive
