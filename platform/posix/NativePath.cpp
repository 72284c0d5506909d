#include "platform/posix/NativePath.h"

namespace platform::posix {

void MakeNative(std::span<char> path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte >= 0x81 && byte <= 0xFE) {
            ++i;  // the next byte belongs to this character, whatever its value
        } else if (byte == '\\') {
            path[i] = '/';
        }
    }
}

std::string NativePath(std::string path) {
    MakeNative(path);
    return path;
}

}  // namespace platform::posix
