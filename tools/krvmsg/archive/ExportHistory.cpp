#include "tools/krvmsg/archive/ExportHistory.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "message_store/HistoryFolder.h"
#include "tools/krvmsg/archive/ArchiveManifest.h"
#include "tools/krvmsg/archive/ArchiveNames.h"
#include "tools/krvmsg/archive/ArchiveNavigation.h"
#include "tools/krvmsg/archive/ArchivePages.h"
#include "tools/krvmsg/archive/ArchiveSearch.h"
#include "tools/krvmsg/archive/ExportPlan.h"

namespace krvmsg::archive {
namespace {

// The messages of one category, newest first.
struct CategoryList {
    int number;
    std::vector<const ArchivedMessage*> messages;
};

// Each category's messages in the order the window sorts its list: newest first, equal captions
// in the order found.
std::vector<CategoryList> ListCategories(const std::vector<ArchivedMessage>& messages) {
    std::vector<CategoryList> lists;
    for (const int number : CategoryNumbers()) {
        std::vector<std::pair<std::string, const ArchivedMessage*>> listed;
        for (const ArchivedMessage& message : messages) {
            if (message.category == number) {
                listed.emplace_back(krv::MessageDateCaption(message.fileName), &message);
            }
        }
        std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
            return krv::CompareDateCaptions(a.first, b.first) < 0;
        });
        CategoryList& list = lists.emplace_back(CategoryList{number, {}});
        for (const auto& [caption, message] : listed) {
            list.messages.push_back(message);
        }
    }
    return lists;
}

// The messages that could not be read, as the category pages list them.
std::vector<RefusedMessage> Refused(const std::vector<CategoryList>& lists) {
    std::vector<RefusedMessage> refused;
    for (const CategoryList& list : lists) {
        for (const ArchivedMessage* message : list.messages) {
            if (!message->readError.empty()) {
                refused.push_back({message->fileName, message->readError});
            }
        }
    }
    return refused;
}

// The pages go up once every folder they link is in place, then the manifest; what they no
// longer link goes last.
void WritePages(const std::vector<CategoryList>& lists,
                const std::vector<ArchivedMessage>& messages, ArchiveFolder& archive) {
    std::vector<CategoryCount> counts;
    for (const CategoryList& list : lists) {
        archive.Publish(CategoryPageName(list.number), CategoryPage(list.number, list.messages));
        counts.push_back({list.number, static_cast<int>(list.messages.size())});
    }
    archive.Publish(kIndexPage, IndexPage(counts));
    archive.Publish(kManifestFile, FormatManifest(messages));
    std::unordered_set<std::string_view> linked(messages.size());
    for (const ArchivedMessage& message : messages) {
        linked.insert(message.folder);
    }
    archive.RemoveAllBut(linked);
}

}  // namespace

ExportResult ExportHistory(const std::string& historyDir, ArchiveFolder& archive,
                           const ExportProgress& progress, krv::ReadAheadDepth depth) {
    ExportPlan plan = PlanExport(historyDir, archive);
    // With the pages in place, no page is written and none needs its neighbours.
    const std::vector<CategoryList> lists =
        plan.pagesInPlace ? std::vector<CategoryList>() : ListCategories(plan.messages);
    plan.neighbours.resize(plan.messages.size());
    for (const CategoryList& list : lists) {
        for (std::size_t n = 0; n < list.messages.size(); ++n) {
            plan.neighbours[static_cast<std::size_t>(list.messages[n] - plan.messages.data())] = {
                n > 0 ? list.messages[n - 1] : nullptr,
                n + 1 < list.messages.size() ? list.messages[n + 1] : nullptr};
        }
    }
    // Each message's text goes into the search's text file while its bytes are at hand.
    std::optional<ArchiveSearch> search;
    if (!plan.pagesInPlace) {
        search.emplace(archive, plan.messages);
    }
    WriteMessageFolders(historyDir, plan, archive, progress, depth,
                        search ? MessageTextSink([&](std::size_t message, std::string_view text) {
                            search->KeepText(message, text);
                        })
                               : MessageTextSink());

    ExportResult result;
    result.messages = plan.messages.size();
    result.written = static_cast<std::size_t>(std::count_if(
        plan.jobs.begin(), plan.jobs.end(), [](const MessageJob& job) { return job.write; }));
    const bool anyRefused =
        std::any_of(plan.messages.begin(), plan.messages.end(),
                    [](const ArchivedMessage& message) { return !message.readError.empty(); });
    if (plan.pagesInPlace && !anyRefused) {
        return result;
    }
    result.refused = Refused(plan.pagesInPlace ? ListCategories(plan.messages) : lists);
    if (!plan.pagesInPlace) {
        // The pages in place whose neighbours changed link their new ones.
        std::vector<bool> written(plan.messages.size(), false);
        for (const MessageJob& job : plan.jobs) {
            written[job.message] = job.write;
        }
        for (std::size_t at = 0; at < plan.messages.size(); ++at) {
            if (!written[at]) {
                KeepNavigation(
                    archive, plan.messages[at].folder,
                    NavigationLine(plan.neighbours[at].newer, plan.neighbours[at].older));
            }
        }
        search->Publish(historyDir);
        WritePages(lists, plan.messages, archive);
    }
    return result;
}

}  // namespace krvmsg::archive
