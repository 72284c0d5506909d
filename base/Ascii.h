// ASCII character classes for the parsers of page text and markup, whose bytes are GBK: every
// test here is false for a byte of 0x80 or above, so none of them takes part of a double-byte
// character for a letter, a digit or a space.
#pragma once

namespace base {

constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// White space as HTML and CSS read it: space, tab, line feed, carriage return and form feed.
constexpr bool IsMarkupSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace base
