// Text from messages as it goes into the archive's own pages: UTF-8, escaped, and links made
// clickable only for the schemes that open a document and run nothing.
#pragma once

#include <string>
#include <string_view>

namespace krvmsg::archive {

// UTF-8 text escaped for element content and for attribute values in double or single quotes.
std::string EscapeHtml(std::string_view utf8);

// GBK text from a message (a title, a link, a file name, an error) as escaped UTF-8; bytes that
// are not GBK show as U+FFFD.
std::string HtmlFromGbk(std::string_view gbk);

// True when a message's link may be followed from the archive: it begins with "http:", "https:",
// "ftp:" or "mailto:" (letter case ignored), or names a local file ("file:///" and a path that
// names no host), and holds no control character. Any other link, "javascript:" and a file on
// another host among them, is shown as text only.
bool IsClickableLink(std::string_view link);

}  // namespace krvmsg::archive
