// The one place that knows where GBK characters begin, for every layer: a byte 0x81-0xFE starts
// a double-byte character and the byte after it is its trail byte, whatever its value; a lead
// byte at the very end stands alone.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

constexpr bool IsGbkLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// Length in bytes of the character that begins at pos, which lies inside text.
constexpr std::size_t GbkCharLength(std::string_view text, std::size_t pos) {
    return IsGbkLeadByte(static_cast<unsigned char>(text[pos])) && text.size() - pos >= 2 ? 2 : 1;
}

}  // namespace base
