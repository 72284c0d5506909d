// The archive's own pages, as UTF-8 HTML, and the message page made safe for its frame. Every
// text that comes from a message is GBK here and escaped on its way into a page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/krvmsg/archive/ArchivedMessage.h"

namespace krvmsg::archive {

// How every page of the archive ends: a page cut short by an interruption does not.
inline constexpr std::string_view kPageEnd = "</body>\n</html>\n";
// The window's caption, in the archive's UTF-8.
inline constexpr std::string_view kProgramTitle = "《KorvanWisplet》信息管理器";

// Everything of an archive's page up to and with <body>: its charset, its content security
// policy and its style. title is escaped UTF-8.
std::string PageStart(std::string_view title);

// The caption (UTF-8) of a category number; empty for none.
std::string_view CategoryCaption(int categoryNumber);

// The category number of each row of the window's category table, 0 for a group.
std::vector<int> CategoryRowNumbers();

// A leaf of the category tree with the number of its messages.
struct CategoryCount {
    int number;
    int messages;
};

// The category tree in the window's order, its two groups with their leaves; counts holds one
// element for each category number, in order from 1.
std::string IndexPage(const std::vector<CategoryCount>& counts);

// The messages of one category in the order given (newest first), each linking to its page.
std::string CategoryPage(int categoryNumber, const std::vector<const ArchivedMessage*>& messages);

// The page of one message inside its folder: date caption, title, link (clickable only for a safe
// scheme), a link back to its category and, when hasPageSet, the message's page in a frame that
// runs no script and cannot navigate the archive.
std::string MessagePage(int categoryNumber, const ArchivedMessage& message, std::string_view link,
                        bool hasPageSet);

// The message's page (GBK) as the frame shows it: its bytes unchanged behind a declaration of
// its charset, GBK, which the browser meets before any that the page makes itself, so that the
// page reads right whatever it declares and whatever the browser's language; and behind a content
// security policy that lets it load only files beside it (its pictures and background) and run no
// script. A doctype at its start stays first, so that the page keeps its rendering mode.
std::string FramedPage(std::string_view pageGbk);

}  // namespace krvmsg::archive
