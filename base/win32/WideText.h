// GBK <-> UTF-16 at the Win32 boundary, always with code page 936, never the system's ANSI
// code page, so that Chinese texts and names come out right on every system locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base::win32 {

std::wstring Widen(std::string_view gbk);
// A character that GBK cannot hold becomes "?".
std::string Narrow(std::wstring_view wide);
// The GBK form of wide text, or nothing when a character has none: a name or path with "?" in
// its place would name another file, or none.
std::optional<std::string> NarrowExactly(std::wstring_view wide);

}  // namespace base::win32
