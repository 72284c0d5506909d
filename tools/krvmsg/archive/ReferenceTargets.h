// What a reference in a message's page may name in the archive. Each function takes the reference
// as the browser reads it: character references (or the style sheet's escapes) undone, GBK.
#pragma once

#include <string_view>

namespace krvmsg::archive {

// True for a file of the message's own page set beside its page ("krvmsg.htm", "msgbg.gif",
// "msgpic<n>.jpg", letter case ignored) and for a picture held in the reference itself
// ("data:image/...", but an SVG picture, which is a document of its own). White space around it
// is ignored, as the browser ignores it.
bool IsOwnReference(std::string_view url);

// True when a link, followed, would make the browser open a file: a "file:" address of any kind,
// or one that begins with two slashes or backslashes, which a page on the disk reads as
// "file://host/..." (on Windows a share that the browser offers the user's login to).
bool OpensAFile(std::string_view url);

}  // namespace krvmsg::archive
