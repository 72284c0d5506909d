#include "tools/krvmsg/archive/ArchiveSearch.h"

#include <algorithm>
#include <optional>

#include "base/Ascii.h"
#include "message_store/HistoryFolder.h"
#include "message_store/MessageText.h"
#include "platform/Platform.h"
#include "tools/krvmsg/archive/ArchivePages.h"
#include "tools/krvmsg/archive/SearchIndex.h"
#include "tools/krvmsg/archive/SearchPage.h"

namespace krvmsg::archive {
namespace {

std::string TextOf(const std::string& historyDir, const ArchivedMessage& message) {
    if (message.readError.empty() && !message.stamp.isFolder) {
        try {
            return krv::ReadMessageText(krv::MessagePath(historyDir, message.fileName));
        } catch (const platform::Error&) {
            // Changed or gone since it was exported: found by its title, as the page shows it.
        }
    }
    return krv::MessageText(message.title, {}, {});
}

SearchEntry EntryOf(const ArchivedMessage& message, std::string text) {
    return SearchEntry{message.folder, std::string(CategoryCaption(message.category)),
                       krv::MessageDateCaption(message.fileName), message.title, std::move(text)};
}

// The number that names a file, written in decimal without a leading zero and followed by
// suffix, or nothing.
std::optional<std::size_t> NumberedFile(std::string_view name, std::string_view suffix) {
    if (!name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(0, name.size() - suffix.size());
    std::size_t number = 0;
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), base::IsAsciiDigit)) {
        return std::nullopt;
    }
    for (const char digit : digits) {
        number = number * 10 + static_cast<std::size_t>(digit - '0');
    }
    return number;
}

}  // namespace

ArchiveSearch::ArchiveSearch(ArchiveFolder& archive, const std::vector<ArchivedMessage>& messages)
    : archive_(archive),
      messages_(messages),
      rankOf_(messages.size()),
      kept_(messages.size(), 0),
      // Among the partial files of the output folder, which the end of the next export removes
      // when this one is cut short.
      index_(messages.size(), archive.PathOf("search-postings-")) {
    // Newest first over all categories; equal captions stay in the order of the category pages.
    std::vector<std::pair<std::string, std::size_t>> dated;
    dated.reserve(messages.size());
    for (std::size_t at = 0; at < messages.size(); ++at) {
        dated.emplace_back(krv::MessageDateCaption(messages[at].fileName), at);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return krv::CompareDateCaptions(a.first, b.first) < 0;
    });
    byRank_.reserve(dated.size());
    for (const auto& [caption, at] : dated) {
        rankOf_[at] = byRank_.size();
        byRank_.push_back(at);
    }
    archive.MakeFolder(kSearchFolder);
    for (const char* folder : {kSearchIndexFolder, kSearchTextFolder}) {
        archive.MakeFolder(folder);
    }
}

void ArchiveSearch::KeepText(std::size_t message, std::string_view text) {
    Keep(message, EntryOf(messages_[message], std::string(text)));
}

void ArchiveSearch::Keep(std::size_t message, const SearchEntry& entry) {
    const std::size_t rank = rankOf_[message];
    const std::vector<SearchBlock> blocks = SearchBlocks(entry.text);
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        archive_.PublishUnlinked(SearchTextFileName(messages_.size(), rank, n),
                                 SearchTextFile(messages_.size(), rank, n, blocks[n], entry));
    }
    index_.Add(rank, entry.text, blocks);
    kept_[message] = static_cast<std::uint8_t>(blocks.size());
}

void ArchiveSearch::Publish(const std::string& historyDir) {
    const std::size_t count = messages_.size();
    const SearchFileSink publish = [&](const std::string& name, std::string_view bytes) {
        archive_.Publish(name, bytes);
    };
    for (std::size_t rank = 0; rank < count; ++rank) {
        const std::size_t at = byRank_[rank];
        if (!kept_[at]) {
            Keep(at, EntryOf(messages_[at], TextOf(historyDir, messages_[at])));
        }
    }
    const std::vector<std::uint32_t> parts = index_.Write(publish);
    // What no message needs: the files of blocks and index files beyond those written.
    archive_.RemoveFilesBut(kSearchIndexFolder, [&](std::string_view name) {
        const std::size_t cut = name.find('-');
        if (cut == std::string_view::npos) {
            const std::optional<std::size_t> number = NumberedFile(name, ".js");
            return number && *number < parts.size();
        }
        const std::optional<std::size_t> number = NumberedFile(name.substr(0, cut), "");
        const std::optional<std::size_t> part = NumberedFile(name.substr(cut + 1), ".js");
        return number && part && *number < parts.size() && *part < parts[*number];
    });
    archive_.RemoveFilesBut(kSearchTextFolder, [&](std::string_view name) {
        const std::size_t cut = name.find('-');
        const std::optional<std::size_t> ordinal = NumberedFile(name.substr(0, cut), "");
        const std::optional<std::size_t> block = cut == std::string_view::npos
                                                     ? std::nullopt
                                                     : NumberedFile(name.substr(cut + 1), ".js");
        return ordinal && block && *ordinal < count &&
               *block < kept_[byRank_[count - 1 - *ordinal]];
    });
    archive_.Publish(kSearchScript, SearchScript());
    archive_.Publish(kSearchPage, SearchPage());
}

}  // namespace krvmsg::archive
