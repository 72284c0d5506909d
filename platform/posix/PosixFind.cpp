// The folder search over opendir and readdir, in directory order. The file system matches
// nothing itself: every name goes through the same matcher as on Windows.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/Platform.h"
#include "platform/WildcardMatch.h"
#include "platform/posix/NativePath.h"

namespace platform {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsFolder(DIR* dir, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
        return false;
    }
    struct stat info {};
    return fstatat(dirfd(dir), entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

bool IsDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

}  // namespace

void FindFiles(const std::string& pattern, const std::function<void(const FoundEntry&)>& onEntry) {
    const std::string path = posix::NativePath(pattern);
    // '/' lies below every GBK trail byte, so the last one always ends the folder part.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string namePattern = slash == std::string::npos ? path : path.substr(slash + 1);

    // As with the system's search on Windows, a folder that cannot be opened has no entries, and
    // the end of the folder or a failing read ends the search.
    const DirHandle dir(opendir(folder.c_str()));
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (IsDotEntry(name) || !WildcardMatch(namePattern, name)) {
            continue;
        }
        onEntry(FoundEntry{std::string(name), IsFolder(dir.get(), *entry)});
    }
}

namespace {

// Looking names up below a folder needs no right to list it: where the system can, the folder is
// opened for that alone.
#ifdef O_PATH
constexpr int kLookUpOnly = O_PATH;
#else
constexpr int kLookUpOnly = O_RDONLY;
#endif

}  // namespace

OpenFolder::OpenFolder(const std::string& path)
    : handle_(::open(posix::NativePath(path).c_str(), kLookUpOnly | O_DIRECTORY | O_CLOEXEC)) {
    if (handle_ < 0) {
        throw Error("Cannot read folder \"" + path + "\". " + std::strerror(errno));
    }
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

OpenFolder::~OpenFolder() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
    }
}

bool OpenFolder::HoldsFile(const std::string& name) const {
    struct stat info {};
    return ::fstatat(static_cast<int>(handle_), posix::NativePath(name).c_str(), &info, 0) == 0 &&
           !S_ISDIR(info.st_mode);
}

void RequireReadableFolder(const std::string& path) {
    if (!DirHandle(opendir(posix::NativePath(path).c_str()))) {
        throw Error("Cannot read folder \"" + path + "\". " + std::strerror(errno));
    }
}

}  // namespace platform
