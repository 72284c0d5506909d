#include "tools/krvmsg/archive/HtmlText.h"

#include <algorithm>
#include <array>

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
    // before it, so " javascript:" would run as a script though it begins with no scheme here.
    constexpr std::array<std::string_view, 5> kSchemes = {
        "http:", "https:", "ftp:", "mailto:", "file:"};
    return std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view scheme) {
        return link.size() >= scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), link.begin(), [](char a, char b) {
                   return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
               });
    });
}

}  // namespace krvmsg::archive
