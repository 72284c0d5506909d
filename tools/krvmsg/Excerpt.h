// The excerpt that krvmsg search shows of a message's text around a match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace krvmsg {

// About kExcerptContext characters either side of the length bytes at `at` in text (GBK), cut
// only between characters, without a space at either end. Control characters (tabs and line
// ends among them) show as one space, so that the excerpt stays one field of one line. With
// highlight, the match is coloured as grep --color=auto colours it.
std::string Excerpt(std::string_view text, std::size_t at, std::size_t length, bool highlight);

inline constexpr std::size_t kExcerptContext = 30;

}  // namespace krvmsg
