// The operating-system services that the message store needs. Every text is a GBK byte string
// and every path a Windows path with backslashes; each backend converts at its own boundary.
#pragma once

#include "base/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The store and its services raise the program's one error type.
using Error = base::Error;

// A file open for reading. Other readers may share it; writers are refused while it is open.
// Every failure raises `Cannot open file "<path>". <system reason>` with the path it was opened
// by, which must outlive the object (a temporary path does not compile). Move-only; closed when
// it ends.
class InputFile {
  public:
    // Not open.
    InputFile() = default;
    // Opens path; raises when it cannot be opened.
    explicit InputFile(const std::string& path);
    explicit InputFile(std::string&&) = delete;

    // Opens path when a file of that name exists, and raises nothing. The result is not open
    // when there is no file of that name (nothing, or a folder), and when the file exists but
    // cannot be opened: then OpenFailed() is true and RaiseOpenError() raises what opening it
    // met. A POSIX system opens a folder as well; it shows at the first ReadAt or Size, which
    // then close it (the object is no longer open) and give 0, raising nothing.
    static InputFile OpenExisting(const std::string& path);
    static InputFile OpenExisting(std::string&&) = delete;

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    explicit operator bool() const { return handle_ != kNotOpen; }
    bool OpenFailed() const { return openError_ != 0; }
    [[noreturn]] void RaiseOpenError() const;

    // One system read of up to size bytes from offset: fewer may come, and none only at the end
    // of the file. Reads that go on where the last one ended are plain sequential reads, so that
    // a pipe reads as well; any other offset is read in place (the file's own position then
    // follows the system's rules and matters to no one).
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);

    // The file's size as the system tells it now.
    std::uint64_t Size();

  private:
    static constexpr std::intptr_t kNotOpen = -1;
    static constexpr std::uint64_t kUnknownPosition = ~std::uint64_t{0};

    void Close() noexcept;

    std::intptr_t handle_ = kNotOpen;  // a file descriptor, or a HANDLE
    const std::string* path_ = nullptr;
    std::uint64_t position_ = 0;   // where the next sequential read starts
    std::uint32_t openError_ = 0;  // errno, or the Win32 error code
    bool folderCloses_ = false;    // opened by OpenExisting
};

// Reads a whole file. Other readers may share it; writers are refused while it is open.
// Raises `Cannot open file "<path>". <system reason>` when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);
// The same for a file that is open already, from its first byte; sizeHint is its size as the
// system last told it.
std::string ReadWholeFile(InputFile& file, std::uint64_t sizeHint);

// Creates the file, or replaces its content, with the given bytes.
// Raises `Cannot create file "<path>". <system reason>` on failure.
void WriteWholeFile(const std::string& path, std::span<const char> bytes);
// Creates the file with the given bytes where nothing of that name stands; false, with nothing
// written, where a file, a folder or a link of that name does. Raises as WriteWholeFile.
bool WriteNewFile(const std::string& path, std::span<const char> bytes);

// True when path names an existing file; a folder of that name does not count.
bool IsExistingFile(const std::string& path);

// Deletes a file; true when no file of that name exists afterwards (already missing counts).
bool RemoveFile(const std::string& path);

// The path by which std::filesystem names the file or folder that the calls here open for the
// store path path, for the work they do not offer (folders, renames, links); StorePath turns it
// back. A tool that mixes both addresses one file with them in every step, whatever its
// backslashes (POSIX) or its Chinese characters (Windows, on any system locale).
std::filesystem::path FileSystemPath(const std::string& path);
std::string StorePath(const std::filesystem::path& path);

// What the system tells of a file or folder without opening it.
struct PathStamp {
    std::uint64_t size;
    std::int64_t modified;  // in the system's own units: compare stamps of one system only
    bool isFolder;
};

// The stamp of whatever path names; nothing when nothing of that name can be found.
std::optional<PathStamp> StampOf(const std::string& path);

// The system's temporary path as the system reports it (no backslash is added).
// Raises an error when the system cannot tell it.
// On Windows a path that code page 936 cannot hold comes in its short (8.3) form; one without a
// short form is refused with an error that names it. The same holds for ExecutablePath.
std::string TempPath();

// Full path of the running executable.
std::string ExecutablePath();

// Lets every thread of the process allocate from one heap, for a process whose threads hand
// their buffers to each other: a heap of each thread's own would keep what the others free.
// Call before any thread starts.
void ShareOneHeap();

// One entry of a folder search.
struct FoundEntry {
    // Bare name, GBK: the long name, or on Windows its short name where GBK cannot hold the long
    // one (such an entry without a short name that leads to it alone is not handed over).
    std::string name;
    bool isFolder;
};

// Searches the folder part of pattern for names that match its last component ('*' matches
// any run, letter case does not matter, the whole name must match), asking for every kind of
// entry (attribute mask 63). Entries are handed over in the order of the system's search; the
// search handle is released on every path, also when onEntry raises. A folder that does not
// exist gives no entries.
void FindFiles(const std::string& pattern, const std::function<void(const FoundEntry&)>& onEntry);

// Raises `Cannot read folder "<path>". <system reason>` unless path names a folder whose entries
// can be listed: the folder search above lists nothing for a folder it cannot open.
void RequireReadableFolder(const std::string& path);

// A folder kept open so that the names below it are looked up from it rather than from the root:
// many look-ups under one deep folder walk only the names below it. Move-only; closed when it
// ends.
class OpenFolder {
  public:
    // Raises `Cannot read folder "<path>". <system reason>` unless path names a folder.
    explicit OpenFolder(const std::string& path);
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    // True when name, a path below the folder with the store's separators, names a file (links
    // followed); a folder does not count.
    bool HoldsFile(const std::string& name) const;

  private:
    std::intptr_t handle_ = -1;  // a folder's descriptor (POSIX)
    std::string path_;           // the folder's path with its separator (Windows)
};

// The Windows numbers that cross this interface, which portable code names without <windows.h>;
// the Win32 backend checks them against its values.
inline constexpr std::uint32_t kErrorFileNotFound = 2;      // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kErrorNoAssociation = 1155;  // ERROR_NO_ASSOCIATION
inline constexpr int kShowNormal = 1;                       // SW_SHOWNORMAL
inline constexpr unsigned kMessageBoxIconError = 0x10;      // MB_ICONERROR, with one OK button
inline constexpr int kMessageBoxOk = 1;                     // IDOK

// The shell request that ShellOpen makes. Fields mirror SHELLEXECUTEINFO; empty texts stand
// for null pointers.
struct ShellRequest {
    std::uint32_t mask = 0;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int show = kShowNormal;
};

// Hands the request to the shell. Returns 0 on success, otherwise the system's error code.
std::uint32_t ExecuteShellRequest(const ShellRequest& request);

// A modal message box: text, caption (GBK) and MessageBox flags; returns the button pressed.
using MessageBoxFunction =
    std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

// Shows the box through the route in force; without one the backend shows the system's own box
// (POSIX: writes it to standard error and answers OK).
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);

// Sends every message box of the store through function for as long as it lives, then through
// the route before it again. The program routes them through its application object once.
class MessageBoxRoute {
  public:
    explicit MessageBoxRoute(MessageBoxFunction function);
    MessageBoxRoute(const MessageBoxRoute&) = delete;
    MessageBoxRoute& operator=(const MessageBoxRoute&) = delete;
    ~MessageBoxRoute();

  private:
    MessageBoxFunction previous_;
};

// Text conversions for tools that talk UTF-8. A byte sequence that is not valid GBK becomes
// U+FFFD; a character that GBK cannot hold becomes "?".
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
// The GBK form of UTF-8 text, or nothing when the text is not UTF-8 or holds a character that
// GBK cannot hold: a search for a "?" in place of one would find other texts.
std::optional<std::string> Utf8ToGbkExactly(std::string_view utf8);

// The bytes of a resource of the executable (Windows: name and type as in the .rc script;
// the native build embeds the same bytes). Raises an error when it is missing.
std::span<const char> Resource(std::string_view name, std::string_view type);

}  // namespace platform
