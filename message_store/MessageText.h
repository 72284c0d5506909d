// A message's text: what a reader of its page sees, as one GBK string that the searches look
// through (krvmsg search and the archive's index).
#pragma once

#include <optional>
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

// The same, and title becomes the title that the list shows, as written in the page.
std::string ReadMessageText(const std::string& fileName, std::string& title);

// False only where the text of page (AppendPageText) certainly does not hold part as
// base::FindText finds it with ASCII letters' case ignored; cheaper than making the text, since
// it only looks for bytes in the page.
bool PageTextMayHold(std::string_view page, std::string_view part);

// Reads the message file as ReadMessageText does, and gives its text unless a look at its page,
// title and link shows that the text cannot hold part (see PageTextMayHold): only then is the
// page's text made. The text given may still not hold part. Where its title or link holds part,
// it may end early, once it reaches `after` bytes past the end of the first match: no more of the
// page's text is made than that. Raises as ReadMessageText does.
std::optional<std::string> ReadMessageTextHolding(const std::string& fileName,
                                                  std::string_view part, std::size_t after,
                                                  std::string& title);

}  // namespace krv
