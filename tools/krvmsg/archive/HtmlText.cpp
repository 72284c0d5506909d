#include "tools/krvmsg/archive/HtmlText.h"

#include <algorithm>
#include <array>

#include "base/Ascii.h"
#include "platform/Platform.h"

namespace krvmsg::archive {

std::string EscapeHtml(std::string_view utf8) {
    std::string escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string HtmlFromGbk(std::string_view gbk) {
    return EscapeHtml(platform::GbkToUtf8(gbk));
}

bool IsClickableLink(std::string_view link) {
    // The scheme must stand at the very start: the browser drops blanks and control characters
    // before it, so " javascript:" would run as a script though it begins with no scheme here;
    // it drops tabs and line ends anywhere, so "file:///\t/host" would name a host.
    if (std::any_of(link.begin(), link.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        return false;
    }
    const auto startsWith = [&](std::string_view prefix) {
        return link.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), link.begin(),
                          [](char a, char b) { return a == base::LowerAscii(b); });
    };
    constexpr std::array<std::string_view, 4> kSchemes = {"http:", "https:", "ftp:", "mailto:"};
    if (std::any_of(kSchemes.begin(), kSchemes.end(), startsWith)) {
        return true;
    }
    // A local path only: "file://host/..." (and "file:////host", "file:///\\host", which some
    // browsers read alike) is a network share on Windows, which the browser would offer the
    // user's login to.
    constexpr std::string_view kLocalFile = "file:///";
    return startsWith(kLocalFile) && link.size() > kLocalFile.size() &&
           std::string_view("/\\%").find(link[kLocalFile.size()]) == std::string_view::npos;
}

}  // namespace krvmsg::archive
