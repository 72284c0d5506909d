// How krvmsg talks and reads its arguments: GBK text goes out as UTF-8; paths are shown as the
// system names them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace krvmsg {

// Writes one line of GBK text to standard output as UTF-8.
void PrintLine(std::string_view gbk);

// Writes "krvmsg: " and one line of an error's text to standard error as UTF-8. The store's
// texts are GBK, but its paths are spelled as the system spells them: on Windows that is GBK
// too; elsewhere a text that is UTF-8 already (a path of the system's) is written as it is.
void PrintError(std::string_view text);

// A text typed on the command line in GBK: on Windows the arguments are GBK already (read from
// the system's UTF-16); elsewhere they are UTF-8.
std::string GbkFromArgument(const std::string& argument);

// The same, or nothing where a character typed has no GBK form (on Windows main has refused
// such an argument already): a text searched for with "?" in its place would find other texts.
std::optional<std::string> ExactGbkFromArgument(const std::string& argument);

// Category numbers are written in decimal without sign or leading zeros; anything else would
// also put path characters into a search pattern.
bool IsCategoryNumber(const std::string& text);

// A file inside a folder given on the command line, in the system's own spelling.
std::string JoinPath(const std::string& folder, std::string_view name);

// A message file named on the command line must exist; a folder of that name does not count.
void RequireMessageFile(const std::string& path);

}  // namespace krvmsg
