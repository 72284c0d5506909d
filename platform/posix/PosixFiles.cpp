// Files through POSIX calls. POSIX has no share modes: a file is read as it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/Platform.h"
#include "platform/posix/NativePath.h"
#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

[[noreturn]] void Raise(const char* what, const std::string& path, int error) {
    throw Error(std::string(what) + " \"" + path + "\". " + std::strerror(error));
}

// Opens a store path for reading. A path of usual length is turned into its native form on the
// stack (a listing opens one file per message); a longer one goes through NativePath.
int OpenForReading(const std::string& path) {
    char native[1024];
    if (path.size() >= sizeof native) {
        return ::open(posix::NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    }
    path.copy(native, path.size());
    native[path.size()] = '\0';
    posix::MakeNative({native, path.size()});
    return ::open(native, O_RDONLY | O_CLOEXEC);
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(&path) {
    handle_ = OpenForReading(path);
    if (handle_ < 0) {
        Raise("Cannot open file", path, errno);
    }
}

InputFile InputFile::OpenExisting(const std::string& path) {
    InputFile file;
    file.path_ = &path;
    file.folderCloses_ = true;
    file.handle_ = OpenForReading(path);
    if (file.handle_ < 0) {
        // Only a failure asks what stands there: a file that exists but cannot be opened raises
        // (later, at its caller's step), anything else is no file.
        const int error = errno;
        if (IsExistingFile(path)) {
            file.openError_ = static_cast<std::uint32_t>(error);
        }
    }
    return file;
}

void InputFile::Close() noexcept {
    if (handle_ != kNotOpen) {
        ::close(static_cast<int>(std::exchange(handle_, kNotOpen)));
    }
}

void InputFile::RaiseOpenError() const {
    Raise("Cannot open file", *path_, static_cast<int>(openError_));
}

std::size_t InputFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    // Linux moves at most this much in one read.
    size = std::min<std::size_t>(size, 1u << 30);
    const int fd = static_cast<int>(handle_);
    for (;;) {
        const bool sequential = offset == position_;
        const ssize_t got = sequential ? ::read(fd, buffer, size)
                                       : ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0) {
            if (sequential) {
                position_ += static_cast<std::uint64_t>(got);
            }
            return static_cast<std::size_t>(got);
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error == EISDIR && folderCloses_) {
            Close();
            return 0;
        }
        Raise("Cannot open file", *path_, error);
    }
}

std::uint64_t InputFile::Size() {
    struct stat info {};
    if (::fstat(static_cast<int>(handle_), &info) != 0) {
        Raise("Cannot open file", *path_, errno);
    }
    if (S_ISDIR(info.st_mode) && folderCloses_) {
        Close();
        return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

namespace {

void WriteAll(posix::UniqueFd fd, const std::string& path, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd.Get(), bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            Raise("Cannot create file", path, errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    if (fd.Close() != 0) {
        Raise("Cannot create file", path, errno);
    }
}

}  // namespace

void WriteWholeFile(const std::string& path, std::span<const char> bytes) {
    // The page set goes to fixed names in a folder that other users may share: a link planted
    // under one of those names must not redirect the write.
    posix::UniqueFd fd(::open(posix::NativePath(path).c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd) {
        Raise("Cannot create file", path, errno);
    }
    WriteAll(std::move(fd), path, bytes);
}

bool WriteNewFile(const std::string& path, std::span<const char> bytes) {
    // O_EXCL fails on anything of the name, a link included, and follows none.
    posix::UniqueFd fd(
        ::open(posix::NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) {
        if (errno == EEXIST) {
            return false;
        }
        Raise("Cannot create file", path, errno);
    }
    WriteAll(std::move(fd), path, bytes);
    return true;
}

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return ::stat(posix::NativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(posix::NativePath(path).c_str()) == 0 || errno == ENOENT;
}

std::filesystem::path FileSystemPath(const std::string& path) {
    return posix::NativePath(path);
}

std::string StorePath(const std::filesystem::path& path) {
    return path.string();
}

std::optional<PathStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(posix::NativePath(path).c_str(), &info) != 0) {
        return std::nullopt;
    }
    return PathStamp{
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        S_ISDIR(info.st_mode)};
}

}  // namespace platform
