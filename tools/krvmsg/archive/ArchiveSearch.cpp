#include "tools/krvmsg/archive/ArchiveSearch.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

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

// A number as the export writes it in a file's name: decimal, without a leading zero; or
// nothing.
std::optional<std::size_t> NameNumber(std::string_view digits) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() ||
        (digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    return number;
}

// The two numbers of a file named "<n>-<p>.js", or nothing.
std::optional<std::pair<std::size_t, std::size_t>> NumberedPair(std::string_view name) {
    const std::size_t cut = name.find('-');
    if (cut == std::string_view::npos || !name.ends_with(".js")) {
        return std::nullopt;
    }
    const std::optional<std::size_t> first = NameNumber(name.substr(0, cut));
    const std::optional<std::size_t> second =
        NameNumber(name.substr(cut + 1, name.size() - cut - 1 - 3));
    if (!first || !second) {
        return std::nullopt;
    }
    return std::pair(*first, *second);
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
        if (const auto part = NumberedPair(name)) {
            return part->first < parts.size() && part->second < parts[part->first];
        }
        const std::optional<std::size_t> number =
            name.ends_with(".js") ? NameNumber(name.substr(0, name.size() - 3)) : std::nullopt;
        return number && *number < parts.size();
    });
    archive_.RemoveFilesBut(kSearchTextFolder, [&](std::string_view name) {
        const auto block = NumberedPair(name);
        return block && block->first < count &&
               block->second < kept_[byRank_[count - 1 - block->first]];
    });
    archive_.Publish(kSearchScript, SearchScript());
    archive_.Publish(kSearchPage, SearchPage());
}

}  // namespace krvmsg::archive
