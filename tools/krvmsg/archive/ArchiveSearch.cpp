#include "tools/krvmsg/archive/ArchiveSearch.h"

#include <algorithm>
#include <unordered_set>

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

}  // namespace

void PublishSearch(ArchiveFolder& archive, const std::string& historyDir,
                   const std::vector<ArchivedMessage>& messages) {
    // Newest first over all categories; equal captions stay in the order of the category pages.
    std::vector<std::pair<std::string, const ArchivedMessage*>> dated;
    dated.reserve(messages.size());
    for (const ArchivedMessage& message : messages) {
        dated.emplace_back(krv::MessageDateCaption(message.fileName), &message);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return krv::CompareDateCaptions(a.first, b.first) < 0;
    });
    archive.MakeFolder(kSearchFolder);
    for (const char* folder : {kSearchIndexFolder, kSearchTextFolder}) {
        archive.MakeFolder(folder);
    }
    std::unordered_set<std::string> written;
    WriteSearchData(
        dated.size(),
        [&](std::size_t rank) {
            auto& [caption, message] = dated[rank];
            return SearchEntry{message->folder, std::string(CategoryCaption(message->category)),
                               std::move(caption), message->title, TextOf(historyDir, *message)};
        },
        [&](const std::string& name, std::string_view bytes) {
            archive.Publish(name, bytes);
            written.insert(name);
        },
        [&](const std::string& name) { return archive.Read(name).value_or(""); });
    for (const char* folder : {kSearchIndexFolder, kSearchTextFolder}) {
        archive.RemoveFilesBut(folder, written);
    }
    archive.Publish(kSearchScript, SearchScript());
    archive.Publish(kSearchPage, SearchPage());
}

}  // namespace krvmsg::archive
