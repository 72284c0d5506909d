#include "tests/krvmsg/ArchiveWalk.h"

#include <regex>

#include "tests/krvmsg/ToolProcess.h"

namespace krv::test {

namespace fs = std::filesystem;

std::vector<std::string> LocalLinks(const std::string& html) {
    static const std::regex kLink(R"re((?:href|src)="([^"]*)")re");
    std::vector<std::string> links;
    for (std::sregex_iterator it(html.begin(), html.end(), kLink), end; it != end; ++it) {
        std::string link = (*it)[1];
        if (link.find(':') != std::string::npos) {
            continue;
        }
        for (const auto& [entity, text] : {std::pair{"&amp;", "&"},
                                           {"&quot;", "\""},
                                           {"&#39;", "'"},
                                           {"&lt;", "<"},
                                           {"&gt;", ">"}}) {
            for (std::size_t at; (at = link.find(entity)) != std::string::npos;) {
                link.replace(at, std::string_view(entity).size(), text);
            }
        }
        links.push_back(link);
    }
    return links;
}

ArchiveWalk WalkArchive(const fs::path& root) {
    ArchiveWalk walk;
    std::vector<fs::path> queue = {root / "index.html"};
    while (!queue.empty()) {
        const fs::path page = fs::weakly_canonical(queue.back());
        queue.pop_back();
        if (!walk.pages.insert(page).second) {
            continue;
        }
        if (!fs::is_regular_file(page)) {
            walk.missing.push_back(page.string());
            continue;
        }
        for (const std::string& link : LocalLinks(ReadFile(page))) {
            const fs::path target = fs::weakly_canonical(page.parent_path() / link);
            if (target.extension() == ".html") {
                queue.push_back(target);
            } else if (walk.files.insert(target).second && !fs::is_regular_file(target)) {
                walk.missing.push_back(target.string());
            }
        }
    }
    return walk;
}

}  // namespace krv::test
