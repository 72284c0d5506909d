#include "tools/krvmsg/archive/ArchiveNavigation.h"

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

std::string NavigationLine(const ArchivedMessage* newer, const ArchivedMessage* older) {
    std::string line = "<p class=\"nav\">";
    AppendLink(line, "newer", kNewer, newer);
    line.append(" | ");
    AppendLink(line, "older", kOlder, older);
    line.append("</p>\n");
    return line;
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
