// The names of the archive's files. Every name is made here, of lower-case ASCII letters, digits
// and "-" only, so that it means the same file on Windows, macOS and Linux (whatever the file
// system's letter case and encoding), needs no escaping in a URL or HTML, and stays below the
// output folder: nothing of a message file's name reaches a path but those safe characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krvmsg::archive {

// The version of the archive's pages: another version rewrites every message's folder.
inline constexpr int kArchiveFormat = 2;

inline constexpr char kIndexPage[] = "index.html";
inline constexpr char kManifestFile[] = "archive-manifest.txt";
inline constexpr char kMessagesFolder[] = "messages";
// Inside each message's folder, beside its page set.
inline constexpr char kMessagePage[] = "index.html";
// What a file or folder is called while it is written, until it is renamed into place.
inline constexpr char kPartialSuffix[] = ".partial";

// "category-<number>.html"
std::string CategoryPageName(int categoryNumber);

// The folder, under the messages folder, of one version of a message file: up to 40 characters
// of its bare name made safe (ASCII letters in lower case and digits; any run of other bytes
// becomes "-"), then "-" and 16 hexadecimal digits of a hash of the name, its size, its time of
// change and the archive's version. Another version of the file gets another folder, so that a page
// never links a folder that is being replaced.
std::string MessageFolderName(std::string_view bareName, std::uint64_t size, std::int64_t modified);

}  // namespace krvmsg::archive
