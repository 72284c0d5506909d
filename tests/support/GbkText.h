// Texts that a test needs as GBK bytes, written readably in the (UTF-8) source:
// Gbk("病毒预警") gives the bytes that the message files and the store hold.
#pragma once

#include <string>
#include <string_view>

namespace krv::test {

// The text in GBK. Raises an error for a text that GBK cannot hold, which would otherwise come
// out with "?" in place of what the reader sees in the source.
std::string Gbk(std::string_view utf8);

}  // namespace krv::test
