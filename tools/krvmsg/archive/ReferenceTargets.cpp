#include "tools/krvmsg/archive/ReferenceTargets.h"

#include <algorithm>
#include <string>

#include "message_store/HtmlTokenizer.h"

namespace krvmsg::archive {
namespace {

// The reference as the browser's address parser takes it: control characters and spaces at
// either end dropped, tabs and line ends anywhere dropped.
std::string AsParsed(std::string_view url) {
    const auto isEdge = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!url.empty() && isEdge(url.front())) {
        url.remove_prefix(1);
    }
    while (!url.empty() && isEdge(url.back())) {
        url.remove_suffix(1);
    }
    std::string parsed(url);
    std::erase_if(parsed, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    return parsed;
}

bool StartsWithName(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && krv::NameIs(text.substr(0, prefix.size()), prefix);
}

bool IsDataPicture(std::string_view url) {
    constexpr std::string_view kData = "data:";
    if (!StartsWithName(url, kData)) {
        return false;
    }
    url.remove_prefix(kData.size());
    url.remove_prefix(std::min(url.size(), url.find_first_not_of(" \t\n\r\f")));
    constexpr std::string_view kImage = "image/";
    if (!StartsWithName(url, kImage)) {
        return false;
    }
    std::string_view subtype = url.substr(kImage.size(), url.find_first_of(";,") - kImage.size());
    subtype = subtype.substr(0, subtype.find_last_not_of(" \t\n\r\f") + 1);
    return !subtype.empty() && !krv::NameIs(subtype, "svg+xml");
}

bool IsPageSetName(std::string_view name) {
    if (krv::NameIs(name, "krvmsg.htm") || krv::NameIs(name, "msgbg.gif")) {
        return true;
    }
    constexpr std::string_view kPicture = "msgpic";
    constexpr std::string_view kExtension = ".jpg";
    if (name.size() <= kPicture.size() + kExtension.size() || !StartsWithName(name, kPicture) ||
        !krv::NameIs(name.substr(name.size() - kExtension.size()), kExtension)) {
        return false;
    }
    const std::string_view number =
        name.substr(kPicture.size(), name.size() - kPicture.size() - kExtension.size());
    return number.front() != '0' &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsOwnReference(std::string_view url) {
    const std::string parsed = AsParsed(url);
    return IsPageSetName(parsed) || IsDataPicture(parsed);
}

bool OpensAFile(std::string_view url) {
    const std::string parsed = AsParsed(url);
    const auto isSlash = [](char c) { return c == '/' || c == '\\'; };
    return StartsWithName(parsed, "file:") ||
           (parsed.size() >= 2 && isSlash(parsed[0]) && isSlash(parsed[1]));
}

}  // namespace krvmsg::archive
