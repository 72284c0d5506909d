#include "tools/krvmsg/Excerpt.h"

#include <array>

#include "base/Gbk.h"

namespace krvmsg {
namespace {

constexpr std::string_view kMatchStart = "\x1b[01;31m\x1b[K";
constexpr std::string_view kMatchEnd = "\x1b[m\x1b[K";

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// Appends the characters of part with each run of spaces and control characters as one space.
void AppendFolded(std::string_view part, std::string& out) {
    for (std::size_t pos = 0; pos < part.size();) {
        const std::size_t length = base::GbkCharLength(part, pos);
        if (length == 1 && (part[pos] == ' ' || IsControl(part[pos]))) {
            if (out.empty() || out.back() != ' ') {
                out += ' ';
            }
        } else {
            out.append(part.substr(pos, length));
        }
        pos += length;
    }
}

}  // namespace

std::string Excerpt(std::string_view text, std::size_t at, std::size_t length, bool highlight) {
    // The text before the match is walked from its start, where characters are known to begin;
    // the last kExcerptContext character starts are kept round.
    std::array<std::size_t, kExcerptContext> starts{};
    std::size_t seen = 0;
    for (std::size_t pos = 0; pos < at; pos += base::GbkCharLength(text, pos)) {
        starts[seen++ % kExcerptContext] = pos;
    }
    const std::size_t begin = seen < kExcerptContext ? 0 : starts[seen % kExcerptContext];
    std::size_t end = at + length;
    for (std::size_t count = 0; count < kExcerptContext && end < text.size(); ++count) {
        end += base::GbkCharLength(text, end);
    }

    std::string before;
    AppendFolded(text.substr(begin, at - begin), before);
    if (!before.empty() && before.front() == ' ') {
        before.erase(0, 1);
    }
    std::string after;
    AppendFolded(text.substr(at + length, end - at - length), after);
    if (!after.empty() && after.back() == ' ') {
        after.pop_back();
    }
    std::string excerpt = std::move(before);
    if (highlight) {
        excerpt.append(kMatchStart);
    }
    AppendFolded(text.substr(at, length), excerpt);
    if (highlight) {
        excerpt.append(kMatchEnd);
    }
    return excerpt.append(after);
}

}  // namespace krvmsg
