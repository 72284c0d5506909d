#include "base/win32/WideText.h"

#include "base/Error.h"
#include "base/Gbk.h"

#include <windows.h>

#include <climits>

namespace base::win32 {

namespace {

constexpr UINT kGbk = 936;

int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        throw Error("Text too long to convert");
    }
    return static_cast<int>(size);
}

// The whole text in one call, or an empty result when flags make the system refuse it.
std::wstring ToWide(UINT codePage, DWORD flags, std::string_view text) {
    const int length = CheckedLength(text.size());
    const int wideLength = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), wideLength);
    return wide;
}

// Without best fit a character that the code page lacks becomes the default character, never a
// look-alike ("\u00f8" would otherwise turn into "o"), and the system tells when that happened.
std::string FromWide(UINT codePage, DWORD flags, std::wstring_view wide, bool* lost) {
    if (wide.empty()) {
        return {};
    }
    const int length = CheckedLength(wide.size());
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultFlag = lost != nullptr ? &usedDefault : nullptr;
    const int size = ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                           nullptr, usedDefaultFlag);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), length, text.data(), size, nullptr,
                          usedDefaultFlag);
    if (lost != nullptr) {
        *lost = usedDefault != FALSE;
    }
    return text;
}

}  // namespace

std::wstring Widen(std::string_view gbk) {
    if (gbk.empty()) {
        return {};
    }
    if (std::wstring whole = ToWide(kGbk, MB_ERR_INVALID_CHARS, gbk); !whole.empty()) {
        return whole;
    }
    // Some character is not GBK: go character by character to replace only its first byte.
    std::wstring wide;
    wide.reserve(gbk.size());
    for (std::size_t pos = 0; pos < gbk.size();) {
        const std::size_t length = GbkCharLength(gbk, pos);
        const std::wstring character = ToWide(kGbk, MB_ERR_INVALID_CHARS, gbk.substr(pos, length));
        if (character.empty()) {
            wide += L'\uFFFD';
            ++pos;
        } else {
            wide += character;
            pos += length;
        }
    }
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    return FromWide(kGbk, WC_NO_BEST_FIT_CHARS, wide, nullptr);
}

std::optional<std::string> NarrowExactly(std::wstring_view wide) {
    bool lost = false;
    std::string gbk = FromWide(kGbk, WC_NO_BEST_FIT_CHARS, wide, &lost);
    if (lost) {
        return std::nullopt;
    }
    return gbk;
}

std::wstring WidenUtf8(std::string_view utf8) {
    return utf8.empty() ? std::wstring() : ToWide(CP_UTF8, 0, utf8);
}

std::string NarrowUtf8(std::wstring_view wide) {
    return FromWide(CP_UTF8, 0, wide, nullptr);
}

}  // namespace base::win32
