// Files, the temporary path and the executable's path. GBK paths become UTF-16 here and only
// the W functions are called, so Chinese names work on every system locale.
#include "base/win32/SystemError.h"
#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#include "platform/Platform.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

using base::win32::ThrowLastErrorIf;
using base::win32::ThrowSystemError;
using base::win32::UniqueFileHandle;
using base::win32::Widen;

namespace {

// ReadFile and WriteFile move at most a DWORD at a time.
constexpr std::size_t kMaxChunk = 1u << 30;

std::string CannotOpen(const std::string& path) {
    return "Cannot open file \"" + path + "\"";
}
std::string CannotCreate(const std::string& path) {
    return "Cannot create file \"" + path + "\"";
}

}  // namespace

namespace {

HANDLE OpenForReading(const std::string& path) {
    // Other readers may share the file; a writer would change it under us, so writers are refused.
    return ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

InputFile::InputFile(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(OpenForReading(path))), path_(&path) {
    ThrowLastErrorIf(handle_ == kNotOpen, [&] { return CannotOpen(path); });
}

InputFile InputFile::OpenExisting(const std::string& path) {
    InputFile file;
    file.path_ = &path;
    file.folderCloses_ = true;
    file.handle_ = reinterpret_cast<std::intptr_t>(OpenForReading(path));
    if (file.handle_ == kNotOpen) {
        // Only a failure asks what stands there (a folder cannot be opened this way): a file that
        // exists but cannot be opened raises (later, at its caller's step), anything else is no
        // file.
        const DWORD code = ::GetLastError();
        if (IsExistingFile(path)) {
            file.openError_ = code;
        }
    }
    return file;
}

void InputFile::Close() noexcept {
    if (handle_ != kNotOpen) {
        ::CloseHandle(AsHandle(std::exchange(handle_, kNotOpen)));
    }
}

void InputFile::RaiseOpenError() const {
    ThrowSystemError(CannotOpen(*path_), openError_);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    const auto chunk = static_cast<DWORD>(std::min(size, kMaxChunk));
    DWORD read = 0;
    BOOL done = FALSE;
    if (offset == position_) {
        done = ::ReadFile(AsHandle(handle_), buffer, chunk, &read, nullptr);
        position_ += read;
    } else {
        // A read in place moves the file's own position too; sequential reads pick it up again
        // only from a known place.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        done = ::ReadFile(AsHandle(handle_), buffer, chunk, &read, &at);
        position_ = kUnknownPosition;
    }
    if (!done) {
        const DWORD code = ::GetLastError();
        // A read in place that starts at or beyond the end reports the end as a failure.
        if (code == ERROR_HANDLE_EOF) {
            return 0;
        }
        ThrowSystemError(CannotOpen(*path_), code);
    }
    return read;
}

std::uint64_t InputFile::Size() {
    LARGE_INTEGER size{};
    ThrowLastErrorIf(!::GetFileSizeEx(AsHandle(handle_), &size),
                     [&] { return CannotOpen(*path_); });
    return static_cast<std::uint64_t>(size.QuadPart);
}

namespace {

void WriteAll(const UniqueFileHandle& file, const std::string& path, std::span<const char> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMaxChunk));
        DWORD written = 0;
        ThrowLastErrorIf(!::WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr),
                         [&] { return CannotCreate(path); });
        done += written;
    }
}

}  // namespace

void WriteWholeFile(const std::string& path, std::span<const char> bytes) {
    UniqueFileHandle file(::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ThrowLastErrorIf(!file, [&] { return CannotCreate(path); });
    WriteAll(file, path, bytes);
}

bool WriteNewFile(const std::string& path, std::span<const char> bytes) {
    const std::wstring widePath = Widen(path);
    UniqueFileHandle file(::CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        // A folder of the name refuses access rather than saying it exists.
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ||
            ::GetFileAttributesW(widePath.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return false;
        }
        ThrowSystemError(CannotCreate(path), code);
    }
    WriteAll(file, path, bytes);
    return true;
}

bool IsExistingFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const std::string& path) {
    const std::wstring widePath = Widen(path);
    if (::DeleteFileW(widePath.c_str())) {
        return true;
    }
    // Already missing counts as deleted; anything else (in use, read-only, no access) does not.
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

namespace {

// A path that the system gives in UTF-16, as a store path. A folder whose name holds characters
// that code page 936 lacks (a user name in Korean, or with "\u00f8") would come out with "?" in
// their place and name nothing; its short form (8.3 names) names the same folder in ASCII.
std::string StorePath(const std::wstring& path, const char* folderKind) {
    if (std::optional<std::string> gbk = base::win32::NarrowExactly(path)) {
        return std::move(*gbk);
    }
    const auto refuse = [&] {
        return std::string(folderKind) + " \"" + base::win32::Narrow(path) +
               "\" cannot be named in code page 936 and has no short form";
    };
    std::vector<wchar_t> buffer(path.size() + 1);
    for (;;) {
        const DWORD length =
            ::GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        ThrowLastErrorIf(length == 0, refuse);
        if (length < buffer.size()) {
            // Where the volume keeps no short names the long path comes back unchanged.
            if (std::optional<std::string> gbk =
                    base::win32::NarrowExactly(std::wstring_view(buffer.data(), length))) {
                return std::move(*gbk);
            }
            throw Error(refuse());
        }
        buffer.resize(length);
    }
}

}  // namespace

std::string TempPath() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        ThrowLastErrorIf(length == 0, [] { return std::string("Cannot get the temporary path"); });
        // A buffer that is too small leaves it untouched and gives the size needed instead.
        if (length < buffer.size()) {
            return StorePath(std::wstring(buffer.data(), length), "The temporary directory");
        }
        buffer.resize(length + 1);
    }
}

std::string ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        ThrowLastErrorIf(length == 0,
                         [] { return std::string("Cannot get the path of the program"); });
        // A truncated path fills the whole buffer.
        if (length < buffer.size()) {
            return StorePath(std::wstring(buffer.data(), length), "The program's path");
        }
        buffer.resize(buffer.size() * 2);
    }
}

void ShareOneHeap() {
    // The C runtime's heap is the process's one heap already.
}

std::filesystem::path FileSystemPath(const std::string& path) {
    return std::filesystem::path(Widen(path));
}

std::string StorePath(const std::filesystem::path& path) {
    return base::win32::Narrow(path.native());
}

std::optional<PathStamp> StampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    const auto join = [](DWORD high, DWORD low) {
        return static_cast<std::uint64_t>(high) << 32 | low;
    };
    return PathStamp{join(data.nFileSizeHigh, data.nFileSizeLow),
                     static_cast<std::int64_t>(join(data.ftLastWriteTime.dwHighDateTime,
                                                    data.ftLastWriteTime.dwLowDateTime)),
                     (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

}  // namespace platform
