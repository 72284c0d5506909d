#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "bench/PlainCalls.h"

namespace krv::bench {
namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view path = {}) {
    throw std::runtime_error(std::string(what) + " " + std::string(path) + ": " +
                             std::strerror(errno));
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsMessageName(std::string_view name, std::string_view prefix) {
    constexpr std::string_view kExtension = ".msg";
    return name.size() >= prefix.size() + kExtension.size() && name.starts_with(prefix) &&
           ::strcasecmp(name.data() + name.size() - kExtension.size(), kExtension.data()) == 0;
}

}  // namespace

NativeString Native(std::string_view ascii) {
    return NativeString(ascii);
}

NativeString NativeFolder(const std::filesystem::path& folder) {
    return (folder / "").native();
}

std::string StoreFolder(const std::filesystem::path& folder) {
    return folder.native() + '\\';
}

PlainReader::PlainReader(const NativeString& path)
    : file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (!file_) {
        Fail("cannot open", path);
    }
}

std::size_t PlainReader::Read(char* into, std::size_t count) {
    const ssize_t got = ::read(file_.Get(), into, count);
    if (got < 0) {
        Fail("cannot read");
    }
    return static_cast<std::size_t>(got);
}

std::size_t PlainReader::Size() const {
    struct stat info {};
    if (::fstat(file_.Get(), &info) != 0) {
        Fail("cannot tell the size of a file");
    }
    return static_cast<std::size_t>(info.st_size);
}

void WritePlainFile(const NativeString& path, std::span<const char> bytes) {
    platform::posix::UniqueFd file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file) {
        Fail("cannot create", path);
    }
    while (!bytes.empty()) {
        const ssize_t put = ::write(file.Get(), bytes.data(), bytes.size());
        if (put < 0) {
            Fail("cannot write", path);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    if (file.Close() != 0) {
        Fail("cannot close", path);
    }
}

void ForEachMessageName(const NativeString& folder, std::string_view category,
                        const std::function<void(NativeStringView name)>& onName) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        Fail("cannot open the folder", folder);
    }
    const std::string prefix = std::string(category) + "=";
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_type != DT_DIR && IsMessageName(entry->d_name, prefix)) {
            onName(entry->d_name);
        }
    }
}

}  // namespace krv::bench
