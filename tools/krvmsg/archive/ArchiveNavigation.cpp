#include "tools/krvmsg/archive/ArchiveNavigation.h"

#include <algorithm>
#include <map>

#include "message_store/HistoryFolder.h"
#include "tools/krvmsg/archive/ArchiveNames.h"

namespace krvmsg::archive {
namespace {

constexpr std::string_view kNewer = "上一条";
constexpr std::string_view kOlder = "下一条";

void AppendLink(std::string& line, const char* className, std::string_view text,
                const ArchivedMessage* to) {
    if (to == nullptr) {
        line.append("<span class=\"").append(className).append("\">").append(text);
        line.append("</span>");
    } else {
        line.append("<a class=\"").append(className).append("\" href=\"../");
        line.append(to->folder).append("/").append(kMessagePage).append("\">");
        line.append(text).append("</a>");
    }
}

}  // namespace

std::vector<std::string> NavigationLines(
    const std::vector<ArchivedMessage>& messages,
    const std::function<int(const ArchivedMessage&)>& categoryOf) {
    std::map<int, std::vector<std::pair<std::string, std::size_t>>> categories;
    for (std::size_t at = 0; at < messages.size(); ++at) {
        categories[categoryOf(messages[at])].emplace_back(
            krv::MessageDateCaption(messages[at].fileName), at);
    }
    std::vector<std::string> lines(messages.size());
    for (auto& [number, listed] : categories) {
        // The order of the category page: newest first, equal captions in the order found.
        std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
            return krv::CompareDateCaptions(a.first, b.first) < 0;
        });
        for (std::size_t n = 0; n < listed.size(); ++n) {
            std::string& line = lines[listed[n].second];
            line = "<p class=\"nav\">";
            AppendLink(line, "newer", kNewer, n > 0 ? &messages[listed[n - 1].second] : nullptr);
            line.append(" | ");
            AppendLink(line, "older", kOlder,
                       n + 1 < listed.size() ? &messages[listed[n + 1].second] : nullptr);
            line.append("</p>\n");
        }
    }
    return lines;
}

std::string WithNavigation(std::string_view page, std::string_view line) {
    constexpr std::string_view kStart = "<p class=\"nav\">";
    const std::size_t start = page.find(kStart);
    const std::size_t end = start == std::string_view::npos ? start : page.find("</p>\n", start);
    if (end == std::string_view::npos) {
        return std::string(page);
    }
    std::string replaced(page.substr(0, start));
    replaced.append(line).append(page.substr(end + 5));
    return replaced;
}

void KeepNavigation(ArchiveFolder& archive, const std::string& folder, std::string_view line) {
    const std::string name = std::string(kMessagesFolder) + "/" + folder + "/" + kMessagePage;
    const std::optional<std::string> page = archive.Read(name);
    if (page && page->find(line) == std::string::npos) {
        archive.Publish(name, WithNavigation(*page, line));
    }
}

}  // namespace krvmsg::archive
