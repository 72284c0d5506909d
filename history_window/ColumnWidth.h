// The width that a list column asks for to show a text: its characters at a given width each,
// plus some room. A title is a whole line of its page, up to 2 GiB long, and a list view's
// column is at most kWidestColumn pixels wide: its width travels in 16 signed bits, and a wider
// one would come out negative.
#pragma once

#include <cstddef>

inline constexpr int kWidestColumn = 32767;

// count characters of unit pixels each and extra pixels more (unit and extra not negative), or
// kWidestColumn when that is wider.
int ColumnWidthFor(std::size_t count, int unit, int extra) noexcept;
