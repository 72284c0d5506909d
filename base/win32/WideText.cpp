#include "base/win32/WideText.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace base::win32 {

namespace {

constexpr UINT kGbk = 936;

int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("text too long to convert");
    }
    return static_cast<int>(size);
}

// Without best fit a character that GBK lacks becomes the default character, never a look-alike
// ("\u00f8" would otherwise turn into "o"), and the system tells when that happened.
std::string NarrowReportingLoss(std::wstring_view wide, bool* lost) {
    if (wide.empty()) {
        return {};
    }
    const int length = CheckedLength(wide.size());
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultFlag = lost != nullptr ? &usedDefault : nullptr;
    const int gbkLength = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                                nullptr, 0, nullptr, usedDefaultFlag);
    std::string gbk(static_cast<std::size_t>(gbkLength), '\0');
    ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), length, gbk.data(), gbkLength,
                          nullptr, usedDefaultFlag);
    if (lost != nullptr) {
        *lost = usedDefault != FALSE;
    }
    return gbk;
}

}  // namespace

std::wstring Widen(std::string_view gbk) {
    if (gbk.empty()) {
        return {};
    }
    const int length = CheckedLength(gbk.size());
    const int wideLength = ::MultiByteToWideChar(kGbk, 0, gbk.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(kGbk, 0, gbk.data(), length, wide.data(), wideLength);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    return NarrowReportingLoss(wide, nullptr);
}

std::optional<std::string> NarrowExactly(std::wstring_view wide) {
    bool lost = false;
    std::string gbk = NarrowReportingLoss(wide, &lost);
    if (lost) {
        return std::nullopt;
    }
    return gbk;
}

}  // namespace base::win32
