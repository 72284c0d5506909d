#include "message_store/HistoryFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"

namespace krv {
namespace {

// Width of the bytes after "=" that name no date field.
constexpr std::size_t kUnnamedWidth = 3;

// Bytes [from, from + count) of text, as far as text reaches.
std::string_view Field(std::string_view text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string_view{};
}

// The entry of one message file as the listing shows it.
HistoryEntry ReadHistoryEntry(const std::string& historyDir, const std::string& name) {
    HistoryEntry entry{name, MessageDateCaption(name), {}, {}};
    // The current link belongs to the preview: a listing reads each link only to drop it.
    std::string link;
    try {
        LoadMessage(MessagePath(historyDir, name), nullptr, link, nullptr, true, entry.title);
    } catch (const platform::Error& error) {
        // Title mode writes nothing, so the store's errors here are the reader's refusals of
        // this one file.
        entry.readError = error.what();
    }
    return entry;
}

}  // namespace

std::string HistoryDir(const std::string& appDir) {
    return appDir + "history\\";
}

std::string MessagePath(const std::string& historyDir, const std::string& bareName) {
    return historyDir + bareName;
}

std::string MessageDateCaption(std::string_view bareName) {
    // "." and "=" lie below every GBK trail byte, so a byte search cannot split a character.
    std::string_view rest = bareName.substr(0, bareName.rfind('.'));
    const std::size_t equals = rest.find('=');
    const std::size_t skip = (equals == std::string_view::npos ? 0 : equals + 1) + kUnnamedWidth;
    rest = skip < rest.size() ? rest.substr(skip) : std::string_view{};

    static const std::string year = platform::Utf8ToGbk("年");
    static const std::string month = platform::Utf8ToGbk("月");
    static const std::string day = platform::Utf8ToGbk("日");
    std::string caption;
    caption.append(Field(rest, 0, 4));
    caption.append(year);
    caption.append(Field(rest, 4, 2));
    caption.append(month);
    caption.append(Field(rest, 6, 2));
    caption.append(day);
    caption.append(" ");
    caption.append(Field(rest, 8, 2));
    caption.append(":");
    caption.append(Field(rest, 10, 2));
    caption.append(":");
    caption.append(Field(rest, 12, 2));
    return caption;
}

bool DeleteMessageFile(const std::string& historyDir, const std::string& bareName) {
    return platform::RemoveFile(MessagePath(historyDir, bareName));
}

int CompareDateCaptions(std::string_view first, std::string_view second) {
    // A sort compares captions of one year and month many times over: their first bytes are
    // passed over a word at a time.
    const std::size_t common = std::min(first.size(), second.size());
    std::size_t at = 0;
    for (; common - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, first.data() + at, sizeof a);
        std::memcpy(&b, second.data() + at, sizeof b);
        if (a != b) {
            break;
        }
    }
    const auto [a, b] =
        std::mismatch(first.begin() + static_cast<std::ptrdiff_t>(at), first.end(),
                      second.begin() + static_cast<std::ptrdiff_t>(at), second.end());
    if (a != first.end() && b != second.end()) {
        return static_cast<unsigned char>(*b) - static_cast<unsigned char>(*a);
    }
    return static_cast<int>(std::ssize(second) - std::ssize(first));
}

void ListCategoryMessages(const std::string& historyDir, const std::string& categoryNumber,
                          const std::function<void(const HistoryEntry&)>& onEntry,
                          ReadAheadDepth depth) {
    ReadEachInOrder<std::string, HistoryEntry>(
        [&](const auto& found) {
            platform::FindFiles(historyDir + categoryNumber + "=*.msg",
                                [&](const platform::FoundEntry& entry) { found(entry.name); });
        },
        [&historyDir](const std::string& name) { return ReadHistoryEntry(historyDir, name); },
        onEntry, depth);
}

}  // namespace krv
