#include "tools/krvmsg/Output.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "platform/Platform.h"

namespace krvmsg {

void PrintLine(std::string_view gbk) {
    std::cout << platform::GbkToUtf8(gbk) << '\n';
}

#ifndef _WIN32
namespace {

// True when text is well-formed UTF-8: no overlong form, surrogate or code point above U+10FFFF.
bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        if (length == 0 || text.size() - at < length) {
            return false;
        }
        // The second byte's range is narrower after E0, ED, F0 and F4.
        const auto second = static_cast<unsigned char>(length > 1 ? text[at + 1] : 0x80);
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        if (length > 1 && (second < low || second > high)) {
            return false;
        }
        for (std::size_t i = 2; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

}  // namespace
#endif

void PrintError(std::string_view text) {
#ifdef _WIN32
    std::cerr << "krvmsg: " << platform::GbkToUtf8(text) << '\n';
#else
    // Paths are the system's own bytes here: one in UTF-8, as the system spells names, is printed
    // as it is; any other text is GBK, as a name that the client wrote on its disk is.
    std::cerr << "krvmsg: " << (IsUtf8(text) ? std::string(text) : platform::GbkToUtf8(text))
              << '\n';
#endif
}

std::string GbkFromArgument(const std::string& argument) {
#ifdef _WIN32
    return argument;
#else
    return platform::Utf8ToGbk(argument);
#endif
}

std::optional<std::string> ExactGbkFromArgument(const std::string& argument) {
#ifdef _WIN32
    return argument;
#else
    return platform::Utf8ToGbkExactly(argument);
#endif
}

bool IsCategoryNumber(const std::string& text) {
    return !text.empty() && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string JoinPath(const std::string& folder, std::string_view name) {
#ifdef _WIN32
    constexpr char kSeparator = '\\';
#else
    constexpr char kSeparator = '/';
#endif
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += kSeparator;
    }
    return path.append(name);
}

void RequireMessageFile(const std::string& path) {
    if (!platform::IsExistingFile(path)) {
        throw std::runtime_error("no message file \"" + path + "\"");
    }
}

}  // namespace krvmsg
