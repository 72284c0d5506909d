// Store paths are Windows paths in GBK; POSIX calls get them with every backslash that is not the
// trail byte of a double-byte character turned into "/".
#pragma once

#include <span>
#include <string>

namespace platform::posix {

// Turns the store path in place into its native form.
void MakeNative(std::span<char> path);

std::string NativePath(std::string path);

}  // namespace platform::posix
