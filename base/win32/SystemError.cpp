#include "base/win32/SystemError.h"

#include "base/win32/WideText.h"

#include <array>
#include <cstdio>

namespace base::win32 {

namespace {

// HRESULTs read better in hexadecimal, Win32 error codes in decimal.
std::string CodeText(DWORD code) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), code > 0xFFFF ? "0x%08lX" : "%lu",
                  static_cast<unsigned long>(code));
    return text.data();
}

}  // namespace

std::string SystemReason(DWORD code) {
    std::array<wchar_t, 1024> buffer{};
    DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    if (length == 0) {
        return "System error " + CodeText(code) + ".";
    }
    // The system's sentence ends in a line break that has no place inside a message.
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                          buffer[length - 1] == L' ')) {
        --length;
    }
    return Narrow(std::wstring_view(buffer.data(), length));
}

void ThrowSystemError(const std::string& context, DWORD code) {
    throw Error(context + ". " + SystemReason(code), code);
}

namespace detail {

std::string CallFailed(const char* call, DWORD code) {
    return std::string(call) + " failed (" + CodeText(code) + ")";
}

}  // namespace detail

}  // namespace base::win32
