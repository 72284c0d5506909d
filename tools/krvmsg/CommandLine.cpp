#include "tools/krvmsg/CommandLine.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <stdexcept>

#include "base/win32/WideText.h"
#else
#include "platform/Platform.h"
#endif

namespace krvmsg {

bool IsCategoryNumber(const std::string& text) {
    return !text.empty() && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

#ifdef _WIN32

namespace {

struct LocalFreer {
    void operator()(LPWSTR* arguments) const { ::LocalFree(arguments); }
};

}  // namespace

std::optional<std::string> ArgumentAsGbk(std::size_t index, const std::string&) {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreer> arguments(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!arguments || index >= static_cast<std::size_t>(count)) {
        throw std::runtime_error("the command line cannot be read");
    }
    return base::win32::NarrowExactly(arguments.get()[index]);
}

#else

std::optional<std::string> ArgumentAsGbk(std::size_t, const std::string& argument) {
    return platform::Utf8ToGbkExactly(argument);
}

#endif

}  // namespace krvmsg
