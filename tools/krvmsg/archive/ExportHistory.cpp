#include "tools/krvmsg/archive/ExportHistory.h"

#include <algorithm>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "message_store/Categories.h"
#include "message_store/HistoryFolder.h"
#include "message_store/MessageRecords.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"
#include "tools/krvmsg/archive/ArchiveManifest.h"
#include "tools/krvmsg/archive/ArchiveNames.h"
#include "tools/krvmsg/archive/ArchivePages.h"

namespace krvmsg::archive {
namespace {

// One entry of a category's folder search.
struct Found {
    int category;
    std::string fileName;
    platform::PathStamp stamp;
};

std::vector<int> CategoryNumbers() {
    std::vector<int> numbers;
    krv::NumberCategoryLeaves(
        krv::kCategoryTable.size(),
        [](std::size_t row) { return krv::kCategoryTable[row].childCount > 0; },
        [&](std::size_t, int number) { numbers.push_back(number); });
    return numbers;
}

// Every message file of every category, each category in the order of its folder search, as
// the window lists it.
std::vector<Found> FindMessages(const std::string& historyDir) {
    std::vector<Found> found;
    for (const int number : CategoryNumbers()) {
        platform::FindFiles(historyDir + std::to_string(number) + "=*.msg",
                            [&](const platform::FoundEntry& entry) {
                                found.push_back({number, entry.name, {0, 0, entry.isFolder}});
                            });
    }
    for (Found& message : found) {
        // A file gone since the search keeps the stamp of nothing, and reads as gone.
        message.stamp = platform::StampOf(krv::MessagePath(historyDir, message.fileName))
                            .value_or(message.stamp);
    }
    return found;
}

// The title that the window's list shows for a message whose page set cannot be read: the
// listing reads no further than the title, so a damaged picture does not hide it.
std::string ListingTitle(const std::string& path) {
    std::string link;
    std::string title;
    try {
        krv::LoadMessage(path, nullptr, link, nullptr, true, title);
    } catch (const platform::Error&) {
        title.clear();
    }
    return title;
}

void WriteMessageFolder(ArchiveFolder& archive, int category, const ListedMessage& listed,
                        std::string_view link, std::span<const std::string_view> pictures,
                        std::optional<std::string_view> page) {
    ArchiveFolder::NewFolder out = archive.BeginMessageFolder(listed.folder);
    if (page) {
        for (std::size_t n = 0; n < pictures.size(); ++n) {
            out.Add(krv::PictureFileName(static_cast<int>(n + 1)), pictures[n]);
        }
        const std::span<const char> background = platform::Resource("bg", "FILE");
        out.Add(krv::kBackgroundFileName, std::string_view(background.data(), background.size()));
        out.Add(krv::kPageFileName, FramedPage(*page));
    }
    out.Add(kMessagePage, MessagePage(category, listed, link, page.has_value()));
    out.Commit();
}

// Reads one message as the preview reads it and, unless archive is null, writes its folder: its
// page set when the reader takes it, and its page. A folder, or a file gone, has no page set.
ListedMessage ExportMessage(const std::string& historyDir, const Found& found, std::string folder,
                            ArchiveFolder* archive) {
    ListedMessage listed{
        found.fileName, krv::MessageDateCaption(found.fileName), {}, {}, std::move(folder)};
    const std::string path = krv::MessagePath(historyDir, found.fileName);
    std::string link;
    platform::InputFile file;
    if (!found.stamp.isFolder) {
        file = platform::InputFile::OpenExisting(path);
    }
    try {
        if (file.OpenFailed()) {
            file.RaiseOpenError();
        }
        if (file) {
            krv::MessageKey key;
            krv::BuildMessageKey(key);
            krv::MessageFileReader reader(file, key);
            // The reader holds the whole file, so that every record it hands over stays valid.
            std::vector<std::string_view> pictures;
            const std::string_view page =
                krv::DecodeMessage(reader, file.Size(), link,
                                   [&](std::string_view picture) { pictures.push_back(picture); });
            listed.title = krv::FindTitle(page);
            if (archive != nullptr) {
                WriteMessageFolder(*archive, found.category, listed, link, pictures, page);
            }
            return listed;
        }
    } catch (const platform::Error& error) {
        listed.readError = error.what();
        listed.title = ListingTitle(path);
    }
    if (archive != nullptr) {
        WriteMessageFolder(*archive, found.category, listed, link, {}, std::nullopt);
    }
    return listed;
}

bool SameStamp(const platform::PathStamp& a, const platform::PathStamp& b) {
    return a.size == b.size && a.modified == b.modified && a.isFolder == b.isFolder;
}

}  // namespace

ExportResult ExportHistory(const std::string& historyDir, ArchiveFolder& archive,
                           const ExportProgress& progress) {
    const Manifest previous = ParseManifest(archive.Read(kManifestFile).value_or(""));
    const std::set<std::string> present = archive.MessageFolders();
    const std::vector<Found> found = FindMessages(historyDir);

    ExportResult result;
    result.messages = found.size();
    Manifest manifest;
    std::set<std::string> used;
    std::vector<ListedMessage> listed;
    listed.reserve(found.size());
    for (const Found& message : found) {
        const std::string folder =
            MessageFolderName(message.fileName, message.stamp.size, message.stamp.modified);
        const auto kept = previous.find(message.fileName);
        if (kept != previous.end() && SameStamp(kept->second.stamp, message.stamp) &&
            kept->second.folder.starts_with(folder) && present.contains(kept->second.folder) &&
            !used.contains(kept->second.folder)) {
            listed.push_back({message.fileName, krv::MessageDateCaption(message.fileName),
                              kept->second.title, kept->second.readError, kept->second.folder});
        } else {
            // Two names whose folder names meet (a hash collision) get folders of their own.
            std::string unique = folder;
            for (int n = 2; used.contains(unique); ++n) {
                unique = folder + "-" + std::to_string(n);
            }
            // A folder in place but not in the manifest was left complete by an interrupted
            // export for this very version of the file, and a page may link it already: it
            // stays as it is.
            const bool inPlace = present.contains(unique);
            listed.push_back(
                ExportMessage(historyDir, message, unique, inPlace ? nullptr : &archive));
            result.written += inPlace ? 0 : 1;
        }
        const ListedMessage& last = listed.back();
        used.insert(last.folder);
        manifest.insert_or_assign(message.fileName, ManifestEntry{message.stamp, last.folder,
                                                                  last.title, last.readError});
        if (progress) {
            progress(listed.size(), found.size());
        }
    }

    // The pages go up once every folder they link is in place.
    std::vector<CategoryCount> counts;
    for (const int number : CategoryNumbers()) {
        std::vector<const ListedMessage*> messages;
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (found[i].category == number) {
                messages.push_back(&listed[i]);
            }
        }
        // Newest first, as the window sorts its list; equal captions stay in the order found.
        std::stable_sort(messages.begin(), messages.end(), [](const auto* a, const auto* b) {
            return krv::CompareDateCaptions(a->dateCaption, b->dateCaption) < 0;
        });
        for (const ListedMessage* message : messages) {
            if (!message->readError.empty()) {
                result.refused.push_back({message->fileName, message->readError});
            }
        }
        archive.Publish(CategoryPageName(number), CategoryPage(number, messages));
        counts.push_back({number, static_cast<int>(messages.size())});
    }
    archive.Publish(kIndexPage, IndexPage(counts));
    archive.Publish(kManifestFile, FormatManifest(manifest));
    archive.RemoveAllBut(used);
    return result;
}

}  // namespace krvmsg::archive
