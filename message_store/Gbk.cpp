#include "message_store/Gbk.h"

#include "base/Gbk.h"

namespace krv {
std::size_t FindOnCharBoundary(std::string_view text, std::string_view part) {
    text = text.substr(0, text.find('\0'));
    if (part.empty()) {
        return std::string_view::npos;
    }
    for (std::size_t pos = 0; pos < text.size(); pos += base::GbkCharLength(text, pos)) {
        if (text.substr(pos).starts_with(part)) {
            return pos;
        }
    }
    return std::string_view::npos;
}

std::size_t FindLastDelimiter(std::string_view text, std::string_view delimiters) {
    std::size_t last = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); pos += base::GbkCharLength(text, pos)) {
        if (delimiters.find(text[pos]) != std::string_view::npos) {
            last = pos;
        }
    }
    return last;
}

}  // namespace krv
