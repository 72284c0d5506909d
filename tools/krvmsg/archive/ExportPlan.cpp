#include "tools/krvmsg/archive/ExportPlan.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "message_store/Categories.h"
#include "message_store/HistoryFolder.h"
#include "tools/krvmsg/archive/ArchiveManifest.h"
#include "tools/krvmsg/archive/ArchiveNames.h"
#include "tools/krvmsg/archive/ArchivePages.h"
#include "tools/krvmsg/archive/SearchIndex.h"
#include "tools/krvmsg/archive/SearchPage.h"

namespace krvmsg::archive {
namespace {

// Every message file of every category, category after category, each in the order of the
// folder search, as the window lists them. One search serves all categories: each category's own
// search would meet its names in the same order.
std::vector<ArchivedMessage> FindMessages(const std::string& historyDir) {
    std::vector<ArchivedMessage> found;
    platform::FindFiles(historyDir + "*.msg", [&](const platform::FoundEntry& entry) {
        const int category = krv::MessageCategory(entry.name);
        if (category != 0) {
            found.push_back({entry.name, {0, 0, entry.isFolder}, {}, {}, {}, category});
        }
    });
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.category < b.category; });
    found.shrink_to_fit();
    for (ArchivedMessage& message : found) {
        // A file gone since the search keeps the stamp of nothing, and reads as gone.
        message.stamp = platform::StampOf(krv::MessagePath(historyDir, message.fileName))
                            .value_or(message.stamp);
    }
    return found;
}

bool SameStamp(const platform::PathStamp& a, const platform::PathStamp& b) {
    return a.size == b.size && a.modified == b.modified && a.isFolder == b.isFolder;
}

// True when folder is name, or name with a collision suffix "-<n>" (n from 2, no leading zero):
// a recorded folder of any other name is not the export's own, whatever the manifest says.
bool IsFolderOfName(std::string_view folder, std::string_view name) {
    if (!folder.starts_with(name)) {
        return false;
    }
    std::string_view suffix = folder.substr(name.size());
    if (suffix.empty()) {
        return true;
    }
    if (!suffix.starts_with('-') || suffix.size() < 2 || suffix[1] == '0') {
        return false;
    }
    suffix.remove_prefix(1);
    unsigned n = 0;
    const auto [end, error] = std::from_chars(suffix.data(), suffix.data() + suffix.size(), n);
    return error == std::errc() && end == suffix.data() + suffix.size() && n >= 2;
}

bool HasEveryPage(const ArchiveFolder& archive) {
    const std::vector<int> numbers = CategoryNumbers();
    return archive.Has(kIndexPage) && archive.Has(kManifestFile) && archive.Has(kSearchPage) &&
           archive.Has(kSearchMeta) && std::all_of(numbers.begin(), numbers.end(), [&](int number) {
               return archive.Has(CategoryPageName(number));
           });
}

}  // namespace

std::vector<int> CategoryNumbers() {
    std::vector<int> numbers = CategoryRowNumbers();
    std::erase(numbers, 0);
    return numbers;
}

std::vector<MessageJob> AssignFolders(std::span<ArchivedMessage> found,
                                      std::span<const std::string> names,
                                      std::span<ArchivedMessage> earlier,
                                      const std::function<bool(const std::string&)>& isComplete) {
    std::unordered_map<std::string_view, ArchivedMessage*> earlierByName(earlier.size());
    for (ArchivedMessage& message : earlier) {
        earlierByName.emplace(message.fileName, &message);
    }
    // Holds views of the folder names of found, which is not resized.
    std::unordered_set<std::string_view> used(found.size());
    std::vector<bool> kept(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        ArchivedMessage& message = found[i];
        const auto record = earlierByName.find(message.fileName);
        if (record == earlierByName.end()) {
            continue;
        }
        ArchivedMessage& recorded = *record->second;
        if (SameStamp(recorded.stamp, message.stamp) && IsFolderOfName(recorded.folder, names[i]) &&
            !used.contains(recorded.folder) && isComplete(recorded.folder)) {
            message.folder = std::move(recorded.folder);
            message.title = std::move(recorded.title);
            message.readError = std::move(recorded.readError);
            used.insert(message.folder);
            kept[i] = true;
        }
    }
    std::vector<MessageJob> jobs;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (kept[i]) {
            continue;
        }
        ArchivedMessage& message = found[i];
        message.folder = names[i];
        for (int n = 2; used.contains(message.folder); ++n) {
            message.folder = names[i] + "-" + std::to_string(n);
        }
        used.insert(message.folder);
        // A folder of the name itself was written for this very version of the file, as the
        // name's hash says; one with a suffix may have been another message's.
        jobs.push_back({i, message.folder != names[i] || !isComplete(message.folder)});
    }
    return jobs;
}

ExportPlan PlanExport(const std::string& historyDir, const ArchiveFolder& archive) {
    ExportPlan plan;
    plan.messages = FindMessages(historyDir);
    std::vector<ArchivedMessage> earlier = ParseManifest(archive.Read(kManifestFile).value_or(""));
    const ArchiveFolder::MessagesListing listing = archive.ListMessages();
    std::vector<std::string> names;
    names.reserve(plan.messages.size());
    for (const ArchivedMessage& message : plan.messages) {
        names.push_back(
            MessageFolderName(message.fileName, message.stamp.size, message.stamp.modified));
    }
    plan.jobs = AssignFolders(plan.messages, names, earlier, [&](const std::string& folder) {
        return listing.folders.contains(folder) && archive.IsComplete(folder, kMessagePage);
    });
    plan.pagesInPlace = plan.jobs.empty() && earlier.size() == plan.messages.size() &&
                        listing.folders.size() == plan.messages.size() && listing.others == 0 &&
                        HasEveryPage(archive);
    return plan;
}

}  // namespace krvmsg::archive
