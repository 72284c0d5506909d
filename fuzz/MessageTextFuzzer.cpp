// Feeds arbitrary pages to the text reader, and looks in their text for a part taken from the
// input. The first byte gives the part's length (at most 15), the part follows, the page is
// the rest. The text is folded: no white space but single spaces, none at either end, and no
// NUL. The search finds what a plain walk over the text's characters finds, and the quick look
// at the page never says "no" where the text holds the part.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Gbk.h"
#include "message_store/MessageText.h"

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The search written as plainly as it can be: every character start, every character compared.
std::size_t PlainFindText(std::string_view text, std::string_view part) {
    if (part.empty()) {
        return std::string_view::npos;
    }
    for (std::size_t pos = 0; pos < text.size(); pos += base::GbkCharLength(text, pos)) {
        std::size_t at = pos;
        std::size_t in = 0;
        while (in < part.size() && at < text.size()) {
            const std::size_t length = base::GbkCharLength(part, in);
            if (base::GbkCharLength(text, at) != length ||
                (length == 1 ? Lower(text[at]) != Lower(part[in])
                             : text.substr(at, 2) != part.substr(in, 2))) {
                break;
            }
            at += length;
            in += length;
        }
        if (in == part.size()) {
            return pos;
        }
    }
    return std::string_view::npos;
}

void CheckFolded(const std::string& text) {
    if (text.find_first_of(std::string_view("\t\n\r\f\0", 5)) != std::string::npos ||
        text.find("  ") != std::string::npos ||
        (!text.empty() && (text.front() == ' ' || text.back() == ' '))) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t partLength = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string_view part = input.substr(1, partLength);
    const std::string_view page = input.substr(1 + partLength);

    std::string pageText;
    krv::AppendPageText(page, pageText);
    CheckFolded(pageText);
    const std::string text = krv::MessageText(part, part, page);
    CheckFolded(text);

    for (const std::string& searched : {pageText, text}) {
        if (base::FindText(searched, part, true) != PlainFindText(searched, part)) {
            std::abort();
        }
    }
    if (!krv::PageTextMayHold(page, part) &&
        base::FindText(pageText, part, true) != std::string_view::npos) {
        std::abort();
    }
    return 0;
}
