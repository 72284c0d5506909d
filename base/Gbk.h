// The one place that knows where GBK characters begin, for every layer: a byte 0x81-0xFE starts
// a double-byte character and the byte after it is its trail byte, whatever its value; a lead
// byte at the very end stands alone. The searches built on that rule never match at a trail
// byte, which may look like an ASCII character.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/Ascii.h"

namespace base {

constexpr bool IsGbkLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// Length in bytes of the character that begins at pos, which lies inside text.
constexpr std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
    return IsGbkLeadByte(static_cast<unsigned char>(text[pos])) && text.size() - pos >= 2 ? 2 : 1;
}

// Byte offset of the first occurrence of part in text that begins on a character boundary, or
// std::string_view::npos. The search stops at the first NUL byte of text; an empty part or text
// is never found.
constexpr std::size_t FindOnCharBoundary(std::string_view text, std::string_view part) {
    text = text.substr(0, text.find('\0'));
    if (part.empty()) {
        return std::string_view::npos;
    }
    for (std::size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) {
        if (text.substr(pos).starts_with(part)) {
            return pos;
        }
    }
    return std::string_view::npos;
}

// Byte offset of the last byte of text that equals one of delimiters and is not a trail byte,
// or std::string_view::npos.
constexpr std::size_t FindLastDelimiter(std::string_view text, std::string_view delimiters) {
    std::size_t last = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) {
        if (delimiters.find(text[pos]) != std::string_view::npos) {
            last = pos;
        }
    }
    return last;
}

// Byte offset of the first occurrence of part in text that begins and ends on character
// boundaries, or std::string_view::npos. ASCII letters match whatever their case when
// ignoreAsciiCase is set; every other character only as itself (a trail byte that reads as a
// letter is no letter). An empty part is never found. Unlike FindOnCharBoundary, a NUL byte is
// a character like any other.
constexpr std::size_t FindText(std::string_view text, std::string_view part, bool ignoreAsciiCase) {
    constexpr auto npos = std::string_view::npos;
    if (part.empty()) {
        return npos;
    }
    // The candidates are found by byte searches for part's first byte, in both cases where it is
    // a letter; a candidate counts only where a character begins.
    const char first = part[0];
    const char upperFirst =
        first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    const char other = !ignoreAsciiCase             ? first
                       : LowerAscii(first) != first ? LowerAscii(first)
                                                    : upperFirst;
    std::size_t nextFirst = text.find(first);
    std::size_t nextOther = other == first ? npos : text.find(other);
    // A position where a character is known to begin, at or before every candidate to come.
    std::size_t known = 0;
    while (nextFirst != npos || nextOther != npos) {
        const std::size_t pos = nextFirst < nextOther ? nextFirst : nextOther;
        if (pos == nextFirst) {
            nextFirst = text.find(first, pos + 1);
        } else {
            nextOther = text.find(other, pos + 1);
        }
        // A byte outside the lead bytes' range ends a character, so the lead-range bytes
        // between it (or the known start) and pos pair up from their start: pos begins a
        // character when they are even in number.
        std::size_t from = pos;
        while (from > known && IsGbkLeadByte(static_cast<unsigned char>(text[from - 1]))) {
            --from;
        }
        if ((pos - from) % 2 != 0) {
            known = pos + 1;  // pos is a trail byte: the next character begins after it
            continue;
        }
        known = pos;
        std::size_t at = pos;
        std::size_t in = 0;
        while (in < part.size() && at < text.size()) {
            const std::size_t length = GbkCharLength(part, in);
            if (GbkCharLength(text, at) != length) {
                break;
            }
            const bool same = length == 1 && ignoreAsciiCase
                                  ? LowerAscii(text[at]) == LowerAscii(part[in])
                                  : text.substr(at, length) == part.substr(in, length);
            if (!same) {
                break;
            }
            at += length;
            in += length;
        }
        if (in == part.size()) {
            return pos;
        }
    }
    return npos;
}

}  // namespace base
