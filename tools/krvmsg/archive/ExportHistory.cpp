#include "tools/krvmsg/archive/ExportHistory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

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

std::vector<int> CategoryNumbers() {
    std::vector<int> numbers = CategoryRowNumbers();
    std::erase(numbers, 0);
    return numbers;
}

// Every message file of every category, category after category, each in the order of the
// folder search, as the window lists them. One search serves all categories: each category's own
// search would meet its names in the same order.
std::vector<ArchivedMessage> FindMessages(const std::string& historyDir) {
    std::vector<ArchivedMessage> found;
    platform::FindFiles(historyDir + "*.msg", [&](const platform::FoundEntry& entry) {
        if (krv::MessageCategory(entry.name) != 0) {
            found.push_back({entry.name, {0, 0, entry.isFolder}, {}, {}, {}});
        }
    });
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        return krv::MessageCategory(a.fileName) < krv::MessageCategory(b.fileName);
    });
    found.shrink_to_fit();
    for (ArchivedMessage& message : found) {
        // A file gone since the search keeps the stamp of nothing, and reads as gone.
        message.stamp = platform::StampOf(krv::MessagePath(historyDir, message.fileName))
                            .value_or(message.stamp);
    }
    return found;
}

std::string_view Background() {
    const std::span<const char> background = platform::Resource("bg", "FILE");
    return {background.data(), background.size()};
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

void WriteMessageFolder(ArchiveFolder& archive, int category, const ArchivedMessage& message,
                        std::string_view link, std::span<const std::string_view> pictures,
                        std::optional<std::string_view> page) {
    ArchiveFolder::NewFolder out = archive.BeginMessageFolder(message.folder);
    if (page) {
        for (std::size_t n = 0; n < pictures.size(); ++n) {
            out.Add(krv::PictureFileName(static_cast<int>(n + 1)), pictures[n]);
        }
        out.AddShared(krv::kBackgroundFileName, krv::kBackgroundFileName, Background());
        out.Add(krv::kPageFileName, FramedPage(*page));
    }
    out.Complete(kMessagePage, MessagePage(category, message, link, page.has_value()));
}

// Reads one message as the preview reads it, for its title and the reader's error, and unless
// archive is null writes its folder: its page set when the reader takes it, and its page. A
// folder, or a file gone, has no page set.
void ExportMessage(const std::string& historyDir, int category, ArchivedMessage& message,
                   ArchiveFolder* archive) {
    const std::string path = krv::MessagePath(historyDir, message.fileName);
    std::string link;
    platform::InputFile file;
    if (!message.stamp.isFolder) {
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
            message.title = krv::FindTitle(page);
            if (archive != nullptr) {
                WriteMessageFolder(*archive, category, message, link, pictures, page);
            }
            return;
        }
    } catch (const platform::Error& error) {
        message.readError = error.what();
        message.title = ListingTitle(path);
    }
    if (archive != nullptr) {
        WriteMessageFolder(*archive, category, message, link, {}, std::nullopt);
    }
}

// A message to read, and to write unless its folder is in place already.
struct MessageJob {
    ArchivedMessage* message;
    int category;
    bool inPlace;
};

// Above this size a message is read and written while no other is, so that the messages held at
// once never take more than twice the largest one beside a few small ones.
constexpr std::uintmax_t kLargeMessage = std::uintmax_t{1} << 20;

// Runs the jobs on two threads where the machine has two cores: the work is mostly the system's
// creating files, and folders of different messages can be made side by side. Progress counts
// on from done; the first error stops both threads and reaches the caller.
void ExportMessages(const std::string& historyDir, const std::vector<MessageJob>& jobs,
                    ArchiveFolder& archive, std::size_t done, std::size_t total,
                    const ExportProgress& progress) {
    if (progress && done > 0) {
        progress(done, total);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex report;
    std::exception_ptr error;
    std::shared_mutex large;
    const auto work = [&] {
        for (std::size_t at = next++; at < jobs.size() && !stop; at = next++) {
            const MessageJob& job = jobs[at];
            try {
                if (job.message->stamp.size > kLargeMessage) {
                    const std::unique_lock alone(large);
                    ExportMessage(historyDir, job.category, *job.message,
                                  job.inPlace ? nullptr : &archive);
                } else {
                    const std::shared_lock together(large);
                    ExportMessage(historyDir, job.category, *job.message,
                                  job.inPlace ? nullptr : &archive);
                }
                const std::lock_guard lock(report);
                if (progress) {
                    progress(++done, total);
                }
            } catch (...) {
                const std::lock_guard lock(report);
                if (!error) {
                    error = std::current_exception();
                }
                stop = true;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        if (std::thread::hardware_concurrency() > 1 && jobs.size() > 1) {
            helpers.emplace_back(work);
        }
        work();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

bool HasEveryPage(const ArchiveFolder& archive, const std::vector<int>& numbers) {
    return archive.Has(kIndexPage) && archive.Has(kManifestFile) &&
           std::all_of(numbers.begin(), numbers.end(),
                       [&](int number) { return archive.Has(CategoryPageName(number)); });
}

bool SameStamp(const platform::PathStamp& a, const platform::PathStamp& b) {
    return a.size == b.size && a.modified == b.modified && a.isFolder == b.isFolder;
}

}  // namespace

ExportResult ExportHistory(const std::string& historyDir, ArchiveFolder& archive,
                           const ExportProgress& progress) {
    const std::vector<int> numbers = CategoryNumbers();
    std::vector<ArchivedMessage> earlier = ParseManifest(archive.Read(kManifestFile).value_or(""));
    std::unordered_map<std::string_view, ArchivedMessage*> earlierByName(earlier.size());
    for (ArchivedMessage& message : earlier) {
        earlierByName.emplace(message.fileName, &message);
    }
    ArchiveFolder::MessagesListing listing = archive.ListMessages();
    std::unordered_set<std::string>& present = listing.folders;
    // Not resized from here on: used holds views of the folders' names.
    std::vector<ArchivedMessage> messages = FindMessages(historyDir);
    // The background that every message folder shares.
    archive.Publish(krv::kBackgroundFileName, Background());

    ExportResult result;
    result.messages = messages.size();
    std::unordered_set<std::string_view> used(messages.size());
    std::size_t keptCount = 0;
    std::vector<MessageJob> jobs;
    for (ArchivedMessage& message : messages) {
        const std::string folder =
            MessageFolderName(message.fileName, message.stamp.size, message.stamp.modified);
        const auto kept = earlierByName.find(message.fileName);
        if (kept != earlierByName.end() && SameStamp(kept->second->stamp, message.stamp) &&
            kept->second->folder.starts_with(folder) && present.contains(kept->second->folder) &&
            !used.contains(kept->second->folder)) {
            message.folder = std::move(kept->second->folder);
            message.title = std::move(kept->second->title);
            message.readError = std::move(kept->second->readError);
            ++keptCount;
        } else {
            // Two names whose folder names meet (a hash collision) get folders of their own.
            message.folder = folder;
            for (int n = 2; used.contains(message.folder); ++n) {
                message.folder = folder + "-" + std::to_string(n);
            }
            // A complete folder in place but not in the manifest was left by an interrupted
            // export for this very version of the file, and a page may link it already: it
            // stays as it is. One that an interruption left incomplete is written again.
            bool inPlace = present.contains(message.folder);
            if (inPlace && !archive.IsComplete(message.folder, kMessagePage, kPageEnd)) {
                archive.RemoveMessageFolder(message.folder);
                inPlace = false;
            }
            jobs.push_back({&message, krv::MessageCategory(message.fileName), inPlace});
            result.written += inPlace ? 0 : 1;
        }
        used.insert(message.folder);
    }
    ExportMessages(historyDir, jobs, archive, keptCount, messages.size(), progress);

    // Every message kept, none gone, nothing else in the messages folder: the pages and the
    // manifest, made from the same messages, would come out as they are.
    const bool unchanged = keptCount == messages.size() && earlier.size() == messages.size() &&
                           present.size() == messages.size() && listing.others == 0 &&
                           HasEveryPage(archive, numbers);
    // What the pages below do not need goes before they take their room.
    std::unordered_map<std::string_view, ArchivedMessage*>().swap(earlierByName);
    std::vector<ArchivedMessage>().swap(earlier);
    std::unordered_set<std::string>().swap(present);

    const bool anyRefused = std::any_of(messages.begin(), messages.end(), [](const auto& message) {
        return !message.readError.empty();
    });
    if (unchanged && !anyRefused) {
        return result;
    }
    // The pages go up once every folder they link is in place.
    std::vector<CategoryCount> counts;
    for (const int number : numbers) {
        std::vector<std::pair<std::string, const ArchivedMessage*>> listed;
        for (const ArchivedMessage& message : messages) {
            if (krv::MessageCategory(message.fileName) == number) {
                listed.emplace_back(krv::MessageDateCaption(message.fileName), &message);
            }
        }
        // Newest first, as the window sorts its list; equal captions stay in the order found.
        std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
            return krv::CompareDateCaptions(a.first, b.first) < 0;
        });
        std::vector<const ArchivedMessage*> ordered;
        for (const auto& [caption, message] : listed) {
            ordered.push_back(message);
            if (!message->readError.empty()) {
                result.refused.push_back({message->fileName, message->readError});
            }
        }
        listed.clear();
        if (!unchanged) {
            archive.Publish(CategoryPageName(number), CategoryPage(number, ordered));
        }
        counts.push_back({number, static_cast<int>(ordered.size())});
    }
    if (!unchanged) {
        archive.Publish(kIndexPage, IndexPage(counts));
        archive.Publish(kManifestFile, FormatManifest(messages));
        archive.RemoveAllBut(used);
    }
    return result;
}

}  // namespace krvmsg::archive
