#include "tools/krvmsg/archive/MessageFolders.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "message_store/HistoryFolder.h"
#include "message_store/MessageRecords.h"
#include "message_store/MessageText.h"
#include "message_store/ProcessMsg.h"
#include "message_store/ReadAhead.h"
#include "platform/Platform.h"
#include "tools/krvmsg/archive/ArchiveNames.h"
#include "tools/krvmsg/archive/ArchiveNavigation.h"
#include "tools/krvmsg/archive/ArchivePages.h"
#include "tools/krvmsg/archive/PageReferences.h"

namespace krvmsg::archive {
namespace {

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

void WriteMessageFolder(ArchiveFolder& archive, const ArchivedMessage& message,
                        std::string_view link, std::span<const std::string_view> pictures,
                        std::optional<std::string_view> page, std::string_view navigation) {
    ArchiveFolder::NewFolder out = archive.BeginMessageFolder(message.folder);
    if (page) {
        for (std::size_t n = 0; n < pictures.size(); ++n) {
            out.Add(krv::PictureFileName(static_cast<int>(n + 1)), pictures[n]);
        }
        out.AddShared(krv::kBackgroundFileName, krv::kBackgroundFileName, Background());
        out.Add(krv::kPageFileName, FramedPage(KeepOwnReferences(*page)));
    }
    out.Complete(
        kMessagePage,
        WithNavigation(MessagePage(message.category, message, link, page.has_value()), navigation));
}

// Reads one message as the preview reads it, for its title and the reader's error, and unless
// archive is null writes its folder: its page set when the reader takes it, and its page. A
// folder, or a file gone, has no page set. Gives the message's text when withText says so, made
// while its bytes are at hand.
std::optional<std::string> ExportMessage(const std::string& historyDir, ArchivedMessage& message,
                                         ArchiveFolder* archive, std::string_view navigation,
                                         bool withText) {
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
                WriteMessageFolder(*archive, message, link, pictures, page, navigation);
            }
            if (!withText) {
                return std::nullopt;
            }
            return krv::MessageText(message.title, link, page);
        }
    } catch (const platform::Error& error) {
        message.readError = error.what();
        message.title = ListingTitle(path);
    }
    if (archive != nullptr) {
        WriteMessageFolder(*archive, message, link, {}, std::nullopt, navigation);
    }
    if (!withText) {
        return std::nullopt;
    }
    return krv::MessageText(message.title, {}, {});
}

// Above this size a message is read and written while no other is, so that the messages held at
// once never take more than twice the largest one beside a few small ones.
constexpr std::uintmax_t kLargeMessage = std::uintmax_t{1} << 20;

// A message costs about a hand-over between threads and back (two wake-ups): a run of this many
// makes the hand-overs a small part of the work.
constexpr std::size_t kExportRun = 16;

}  // namespace

krv::ReadAheadDepth ExportDepth() {
    const std::size_t threads = std::min(2u, std::max(1u, std::thread::hardware_concurrency()));
    return {threads, 2 * threads, std::chrono::microseconds(0), kExportRun};
}

void WriteMessageFolders(const std::string& historyDir, ExportPlan& plan, ArchiveFolder& archive,
                         const ExportProgress& progress, krv::ReadAheadDepth depth,
                         const MessageTextSink& keepText) {
    // The background that every message folder shares.
    archive.Publish(krv::kBackgroundFileName, Background());
    const std::size_t total = plan.messages.size();
    std::size_t done = total - plan.jobs.size();
    if (progress && done > 0) {
        progress(done, total);
    }
    std::shared_mutex large;
    krv::ReadEachInOrder<std::size_t, std::size_t>(
        [&](const auto& found) {
            for (std::size_t at = 0; at < plan.jobs.size(); ++at) {
                found(at);
            }
        },
        [&](std::size_t at) {
            const MessageJob& job = plan.jobs[at];
            ArchivedMessage& message = plan.messages[job.message];
            const auto exportMessage = [&] {
                const std::optional<std::string> text =
                    ExportMessage(historyDir, message, job.write ? &archive : nullptr,
                                  NavigationLine(plan.neighbours[job.message].newer,
                                                 plan.neighbours[job.message].older),
                                  static_cast<bool>(keepText));
                if (text) {
                    keepText(job.message, *text);
                }
            };
            if (message.stamp.size > kLargeMessage) {
                const std::unique_lock alone(large);
                exportMessage();
            } else {
                const std::shared_lock together(large);
                exportMessage();
            }
            return at;
        },
        [&](std::size_t) {
            if (progress) {
                progress(++done, total);
            }
        },
        depth);
}

}  // namespace krvmsg::archive
