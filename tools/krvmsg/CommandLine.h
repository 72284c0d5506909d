// What the command line's arguments mean to the store: category numbers, and a text to search
// for, which must be the very characters typed, in GBK.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace krvmsg {

// Category numbers are written in decimal without sign or leading zeros; anything else would
// also put path characters into a search pattern.
bool IsCategoryNumber(const std::string& text);

// The GBK form of the program's argument at index (0 being the program), whose text main was
// handed as argument, or nothing when GBK cannot hold it. POSIX: argument is taken as UTF-8, the
// terminal's encoding. Windows: the argument is read from the wide command line, since the
// narrow one has already turned what the system's code page cannot hold into look-alikes or "?".
std::optional<std::string> ArgumentAsGbk(std::size_t index, const std::string& argument);

}  // namespace krvmsg
