// Text at the Win32 boundary, where the system speaks UTF-16. GBK is always converted with code
// page 936, never the system's ANSI code page, so that Chinese texts and names come out right on
// every system locale.
//
// Bytes that are not GBK: a byte at which no GBK character begins becomes U+FFFD and the
// conversion goes on at the next byte, so a broken character never takes the space, quote or
// backslash after it along.
// Characters that GBK cannot hold: Narrow writes "?" in their place, never a look-alike;
// NarrowExactly refuses the whole text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base::win32 {

std::wstring Widen(std::string_view gbk);
std::string Narrow(std::wstring_view wide);
// The GBK form of wide text, or nothing when a character has none: a name or path with "?" in
// its place would name another file, or none.
std::optional<std::string> NarrowExactly(std::wstring_view wide);

// UTF-8, for tools that talk it. A sequence that is not UTF-8 becomes U+FFFD.
std::wstring WidenUtf8(std::string_view utf8);
std::string NarrowUtf8(std::wstring_view wide);

}  // namespace base::win32
