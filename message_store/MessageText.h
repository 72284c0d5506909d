// A message's text: what a reader of its page sees, as one GBK string that the searches look
// through (krvmsg search and the archive's index).
#pragma once

#include <string>
#include <string_view>

namespace krv {

// Appends the text that a reader of page sees: the page without its tags, comments and the
// content of <script>, <style> and <title>, with character references decoded and each run of
// white space folded into one space. Elements that start a new block (paragraphs, line breaks,
// table cells, list items, ...) part the words on either side as a space does. Bytes that are
// not GBK characters (a lead byte without its trail) read as "?", and NUL bytes as nothing. Never
// raises.
void AppendPageText(std::string_view page, std::string& text);

// The text of a message: its title, its link and its page's text, each as above, parted by one
// space. No space begins or ends it.
std::string MessageText(std::string_view title, std::string_view link, std::string_view page);

// Reads a message file's link and page records (never its pictures) and gives the message's
// text, the title being the one the list shows. A damaged record raises "Stream read error" and
// a file that cannot be opened `Cannot open file ...`, as the reader does.
std::string ReadMessageText(const std::string& fileName);

}  // namespace krv
