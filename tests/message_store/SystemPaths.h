// Store paths are GBK Windows paths; a test's own file-system calls need the system's form of
// them, and the system's paths become store paths again.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include "base/win32/WideText.h"
#else
#include "platform/posix/NativePath.h"
#endif

namespace krv::test {

inline std::filesystem::path SystemPath(const std::string& gbk) {
#ifdef _WIN32
    return std::filesystem::path(base::win32::Widen(gbk));
#else
    return std::filesystem::path(platform::posix::NativePath(gbk));
#endif
}

inline std::string GbkPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return base::win32::Narrow(path.wstring());
#else
    return path.string();
#endif
}

}  // namespace krv::test
