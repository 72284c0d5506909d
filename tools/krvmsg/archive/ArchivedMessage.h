// One message file as the archive holds it: what its category page shows of it and where its
// folder is. The manifest keeps it from one export to the next.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace krvmsg::archive {

struct ArchivedMessage {
    std::string fileName;  // bare name, GBK
    platform::PathStamp stamp;
    std::string folder;  // under the messages folder
    std::string title;   // GBK; empty when the listing's reader refuses the file
    // GBK; why the message's page set could not be read, or empty.
    std::string readError;
    // Decided once, from the name, when the message is found; the manifest does not keep it.
    int category = 0;
};

}  // namespace krvmsg::archive
