// What reading a file does the same way on every system: an input file's ownership of its
// handle, and reading a whole file.
#include <algorithm>
#include <utility>

#include "platform/Platform.h"

namespace platform {

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNotOpen)),
      path_(other.path_),
      position_(other.position_),
      openError_(other.openError_),
      folderCloses_(other.folderCloses_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, kNotOpen);
        path_ = other.path_;
        position_ = other.position_;
        openError_ = other.openError_;
        folderCloses_ = other.folderCloses_;
    }
    return *this;
}

InputFile::~InputFile() {
    Close();
}

// One read of the size the system tells, and reads on until the file reports its end, so that a
// file larger than its size said (one that grows while it is read, or a system file that tells
// no size) comes whole all the same.
std::string ReadWholeFile(InputFile& file, std::uint64_t sizeHint) {
    std::string content(static_cast<std::size_t>(sizeHint), '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == content.size()) {
            char more[4096];
            const std::size_t got = file.ReadAt(done, more, sizeof more);
            if (got == 0) {
                break;
            }
            content.resize(std::max(2 * content.size(), done + sizeof more));
            std::copy_n(more, got, content.data() + done);
            done += got;
            continue;
        }
        const std::size_t got = file.ReadAt(done, content.data() + done, content.size() - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    content.resize(done);
    return content;
}

std::string ReadWholeFile(const std::string& path) {
    InputFile file(path);
    return ReadWholeFile(file, file.Size());
}

}  // namespace platform
