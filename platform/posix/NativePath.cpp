#include "platform/posix/NativePath.h"

#include "base/Gbk.h"

namespace platform::posix {

void MakeNative(std::span<char> path) {
    const std::string_view text(path.data(), path.size());
    for (std::size_t i = 0; i < text.size(); i += base::GbkCharLength(text, i)) {
        if (path[i] == '\\') {
            path[i] = '/';
        }
    }
}

std::string NativePath(std::string path) {
    MakeNative(path);
    return path;
}

}  // namespace platform::posix
