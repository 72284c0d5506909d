// Brings the archive's search up to date with its messages: the search page, its script and the
// search data, every file that the messages no longer need removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ArchivedMessage.h"
#include "tools/krvmsg/archive/SearchIndex.h"

namespace krvmsg::archive {

// The search data of one export. The text of a message read while its folder is written goes
// into its text file and the index there and then; every other message is read again when the
// index is written.
class ArchiveSearch {
  public:
    // messages are every message of the archive; they stay in place while this lives.
    ArchiveSearch(ArchiveFolder& archive, const std::vector<ArchivedMessage>& messages);

    // Writes the text file of messages[message], with its title, whose text (krv::MessageText)
    // is text. Messages may be given side by side, each once.
    void KeepText(std::size_t message, std::string_view text);

    // With every message in its folder: writes the text files not kept yet (each message's text
    // read from its file in historyDir; one the reader refuses is found by its title only), the
    // index, the page and its script, and removes the search files no message needs.
    void Publish(const std::string& historyDir);

  private:
    // Writes the text files of the blocks of messages[message] and takes its grams.
    void Keep(std::size_t message, const SearchEntry& entry);

    ArchiveFolder& archive_;
    const std::vector<ArchivedMessage>& messages_;
    // The messages newest first, as indices into messages_, and the rank of each.
    std::vector<std::size_t> byRank_;
    std::vector<std::size_t> rankOf_;
    // For each message, the number of its text files kept, 0 until they are (written side by
    // side).
    std::vector<std::uint8_t> kept_;
    SearchIndexWriter index_;
};

}  // namespace krvmsg::archive
