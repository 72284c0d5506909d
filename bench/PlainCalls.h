// The system calls that the floors are made of, called directly: POSIX open, read, write and
// readdir natively; on Windows the Win32 calls of the store's own backend (CreateFileW, ReadFile,
// WriteFile, FindFirstFileExW). Paths are the system's own strings, formed before any timing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#ifdef _WIN32
#include "base/win32/UniqueHandle.h"
#else
#include "platform/posix/UniqueFd.h"
#endif

namespace krv::bench {

using NativeString = std::filesystem::path::string_type;
using NativeStringView = std::basic_string_view<std::filesystem::path::value_type>;

// An ASCII text in the system's string type.
NativeString Native(std::string_view ascii);

// The folder as the system names it, with a trailing separator.
NativeString NativeFolder(const std::filesystem::path& folder);

// The folder as the store names it: GBK, with a trailing backslash.
std::string StoreFolder(const std::filesystem::path& folder);

// A file opened for reading, as the store opens its messages (other readers allowed).
class PlainReader {
  public:
    explicit PlainReader(const NativeString& path);

    // One read call of at most count bytes; 0 at the end of the file.
    std::size_t Read(char* into, std::size_t count);
    std::size_t Size() const;

  private:
#ifdef _WIN32
    base::win32::UniqueFileHandle file_;
#else
    platform::posix::UniqueFd file_;
#endif
};

// Creates or truncates the file and writes bytes into it.
void WritePlainFile(const NativeString& path, std::span<const char> bytes);

// Hands over the name of every file in folder whose name is "<category>=*.msg", in the order
// of the system's search.
void ForEachMessageName(const NativeString& folder, std::string_view category,
                        const std::function<void(NativeStringView name)>& onName);

}  // namespace krv::bench
