// The links between message pages: each page links the message before it and the one after it in
// its category's newest-first order, as a reader of a mail archive pages through it. The links
// stand in one line of the page, which an export brings up to date where neighbours changed.
#pragma once

#include <string>
#include <string_view>

#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ArchivedMessage.h"

namespace krvmsg::archive {

// The line that a message page holds in place of its links until they are set.
inline constexpr std::string_view kNavigationPlaceholder = "<p class=\"nav\"></p>\n";

// The line of links of a message page to its newer and its older neighbour in its category's
// newest-first order, either of them null for none.
std::string NavigationLine(const ArchivedMessage* newer, const ArchivedMessage* older);

// The message page with its line of links replaced by line.
std::string WithNavigation(std::string_view page, std::string_view line);

// Brings the line of links of a message page already in the archive up to date; writes it only
// when it changed.
void KeepNavigation(ArchiveFolder& archive, const std::string& folder, std::string_view line);

}  // namespace krvmsg::archive
