#include "message_store/HtmlTokenizer.h"

#include <array>
#include <cstdint>
#include <utility>

#include "base/Ascii.h"
#include "base/Gbk.h"
#include "platform/Platform.h"

namespace krv {
namespace {

using base::IsAsciiDigit;
using base::IsAsciiLetter;
using base::IsMarkupSpace;
using base::LowerAscii;

// The first position at or after pos that is not white space.
std::size_t SkipSpaces(std::string_view page, std::size_t pos) {
    while (pos < page.size() && IsMarkupSpace(page[pos])) {
        ++pos;
    }
    return pos;
}

// Whether the "<" at pos opens markup: a tag, an end tag, a comment or a declaration.
bool OpensMarkup(std::string_view page, std::size_t pos) {
    if (page.size() - pos < 2) {
        return false;
    }
    const char next = page[pos + 1];
    // "</" at the very end of the page is text, as a browser shows it.
    return IsAsciiLetter(next) || next == '!' || next == '?' ||
           (next == '/' && page.size() - pos >= 3);
}

struct NamedReference {
    std::string_view name;
    char32_t codePoint;
};

// The named references that pages use in practice; the five that may stand without ";" come
// first.
constexpr std::array<NamedReference, 43> kNamedReferences{{
    {"amp", U'&'},         {"lt", U'<'},          {"gt", U'>'},          {"quot", U'"'},
    {"nbsp", U'\u00A0'},   {"apos", U'\''},       {"copy", U'\u00A9'},   {"reg", U'\u00AE'},
    {"trade", U'\u2122'},  {"hellip", U'\u2026'}, {"mdash", U'\u2014'},  {"ndash", U'\u2013'},
    {"lsquo", U'\u2018'},  {"rsquo", U'\u2019'},  {"ldquo", U'\u201C'},  {"rdquo", U'\u201D'},
    {"laquo", U'\u00AB'},  {"raquo", U'\u00BB'},  {"middot", U'\u00B7'}, {"bull", U'\u2022'},
    {"times", U'\u00D7'},  {"divide", U'\u00F7'}, {"deg", U'\u00B0'},    {"plusmn", U'\u00B1'},
    {"yen", U'\u00A5'},    {"euro", U'\u20AC'},   {"pound", U'\u00A3'},  {"cent", U'\u00A2'},
    {"sect", U'\u00A7'},   {"para", U'\u00B6'},   {"shy", U'\u00AD'},    {"ensp", U'\u2002'},
    {"emsp", U'\u2003'},   {"thinsp", U'\u2009'}, {"larr", U'\u2190'},   {"rarr", U'\u2192'},
    {"uarr", U'\u2191'},   {"darr", U'\u2193'},   {"hearts", U'\u2665'}, {"iexcl", U'\u00A1'},
    {"iquest", U'\u00BF'}, {"acute", U'\u00B4'},  {"uml", U'\u00A8'},
}};
// "&amp", "&lt", "&gt", "&quot" and "&nbsp" are read without their ";" as well, as browsers
// read them in old pages.
constexpr std::size_t kReferencesWithoutSemicolon = 5;

// Windows-1252's characters, which browsers show for the references &#128; to &#159;.
constexpr std::array<char32_t, 32> kC1Replacements{
    U'\u20AC', U'\uFFFD', U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
    U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', U'\uFFFD', U'\u017D', U'\uFFFD',
    U'\uFFFD', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
    U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', U'\uFFFD', U'\u017E', U'\u0178',
};

void AppendCodePoint(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    if (c == U'\u00A0') {
        out += ' ';  // a no-break space reads as a space
        return;
    }
    if (c > 0xFFFF) {
        out += '?';  // GBK holds no character beyond the basic plane
        return;
    }
    if (c >= 0x80 && c <= 0x9F) {
        c = kC1Replacements[c - 0x80];
    }
    char utf8[3];
    std::size_t length = 0;
    if (c < 0x800) {
        utf8[length++] = static_cast<char>(0xC0 | (c >> 6));
    } else {
        utf8[length++] = static_cast<char>(0xE0 | (c >> 12));
        utf8[length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    utf8[length++] = static_cast<char>(0x80 | (c & 0x3F));
    out += platform::Utf8ToGbk(std::string_view(utf8, length));
}

// Reads the reference that begins with the "&" at text[0]; how many bytes it takes, 0 when it
// is no reference.
std::size_t DecodeReference(std::string_view text, std::string& out) {
    std::size_t pos = 1;
    if (pos < text.size() && text[pos] == '#') {
        ++pos;
        const bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
        pos += hex ? 1 : 0;
        const std::size_t digitsStart = pos;
        std::uint32_t value = 0;
        for (; pos < text.size(); ++pos) {
            const char c = LowerAscii(text[pos]);
            std::uint32_t digit = 0;
            if (IsAsciiDigit(c)) {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (hex && c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else {
                break;
            }
            // Past the last code point the value only has to stay out of range.
            value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + digit;
        }
        if (pos == digitsStart) {
            return 0;
        }
        const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        AppendCodePoint(valid ? static_cast<char32_t>(value) : U'\uFFFD', out);
        return pos < text.size() && text[pos] == ';' ? pos + 1 : pos;
    }
    while (pos < text.size() && pos <= 32 &&
           (IsAsciiLetter(text[pos]) || IsAsciiDigit(text[pos]))) {
        ++pos;
    }
    const std::string_view name = text.substr(1, pos - 1);
    const bool semicolon = pos < text.size() && text[pos] == ';';
    if (semicolon) {
        for (const NamedReference& reference : kNamedReferences) {
            if (reference.name == name) {
                AppendCodePoint(reference.codePoint, out);
                return pos + 1;
            }
        }
    }
    // The old references end where their name does, whatever follows: "&lt3" is "<3".
    for (std::size_t i = 0; i < kReferencesWithoutSemicolon; ++i) {
        if (name.starts_with(kNamedReferences[i].name)) {
            AppendCodePoint(kNamedReferences[i].codePoint, out);
            return 1 + kNamedReferences[i].name.size();
        }
    }
    return 0;
}

}  // namespace

std::size_t MarkupCharLength(std::string_view page, std::size_t pos) {
    return base::IsGbkLeadByte(static_cast<unsigned char>(page[pos])) && page.size() - pos >= 2 &&
                   static_cast<unsigned char>(page[pos + 1]) >= 0x40
               ? 2
               : 1;
}

bool NameIs(std::string_view name, std::string_view other) {
    if (name.size() != other.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (LowerAscii(name[i]) != LowerAscii(other[i])) {
            return false;
        }
    }
    return true;
}

bool IsRawTextElement(std::string_view name) {
    static constexpr std::array<std::string_view, 8> kElements{
        "script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes"};
    for (const std::string_view element : kElements) {
        if (NameIs(name, element)) {
            return true;
        }
    }
    return false;
}

void AppendDecoded(std::string_view text, std::string& out) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t amp = text.find('&', pos);
        const std::size_t end = amp == std::string_view::npos ? text.size() : amp;
        out.append(text.substr(pos, end - pos));
        if (end == text.size()) {
            break;
        }
        const std::size_t taken = DecodeReference(text.substr(end), out);
        if (taken == 0) {
            out += '&';
        }
        pos = end + (taken == 0 ? 1 : taken);
    }
}

bool HtmlTokenizer::Next(HtmlToken& token) {
    token.attributes.clear();
    token.name = {};
    token.selfClosing = false;
    token.unclosed = false;
    if (!rawTextElement_.empty()) {
        const std::size_t start = pos_;
        ReadElementText(token);
        if (pos_ > start) {
            return true;
        }
    }
    if (pos_ >= page_.size()) {
        return false;
    }
    const std::size_t start = pos_;
    // A "<" is never a trail byte (those are 0x40 and above), so the byte search meets every
    // "<" that begins a character and no other.
    std::size_t pos = page_.find('<', start);
    while (pos != std::string_view::npos && !OpensMarkup(page_, pos)) {
        pos = page_.find('<', pos + 1);
    }
    pos = pos == std::string_view::npos ? page_.size() : pos;
    if (pos > start) {
        token.kind = HtmlToken::Kind::Text;
        token.offset = start;
        token.raw = page_.substr(start, pos - start);
        pos_ = pos;
        return true;
    }
    const char next = page_[start + 1];
    if (IsAsciiLetter(next)) {
        ReadTag(start, false, token);
        if (!token.unclosed && IsRawTextElement(token.name)) {
            rawTextElement_ = token.name;
        }
    } else if (next == '/' && IsAsciiLetter(page_[start + 2])) {
        ReadTag(start, true, token);
    } else {
        ReadComment(start, token);
    }
    return true;
}

void HtmlTokenizer::ReadTag(std::size_t start, bool endTag, HtmlToken& token) {
    token.kind = endTag ? HtmlToken::Kind::EndTag : HtmlToken::Kind::StartTag;
    token.offset = start;
    const auto endsName = [this](std::size_t pos) {
        const char c = page_[pos];
        return IsMarkupSpace(c) || c == '/' || c == '>';
    };
    std::size_t pos = start + (endTag ? 2 : 1);
    const std::size_t nameStart = pos;
    while (pos < page_.size() && !endsName(pos)) {
        pos += MarkupCharLength(page_, pos);
    }
    token.name = page_.substr(nameStart, pos - nameStart);
    bool closed = false;
    while (!closed) {
        pos = SkipSpaces(page_, pos);
        if (pos >= page_.size()) {
            break;
        }
        if (page_[pos] == '>') {
            ++pos;
            closed = true;
            break;
        }
        if (page_[pos] == '/') {
            ++pos;
            if (pos < page_.size() && page_[pos] == '>') {
                token.selfClosing = !endTag;
                ++pos;
                closed = true;
            }
            continue;
        }
        // A name may begin with "=", which a browser takes as its first character.
        HtmlAttribute attribute;
        const std::size_t attributeStart = pos;
        pos += MarkupCharLength(page_, pos);
        while (pos < page_.size() && !endsName(pos) && page_[pos] != '=') {
            pos += MarkupCharLength(page_, pos);
        }
        attribute.name = page_.substr(attributeStart, pos - attributeStart);
        attribute.valueOffset = pos;
        pos = SkipSpaces(page_, pos);
        if (pos < page_.size() && page_[pos] == '=') {
            pos = SkipSpaces(page_, pos + 1);
            attribute.hasValue = true;
            std::size_t valueStart = pos;
            if (pos < page_.size() && (page_[pos] == '"' || page_[pos] == '\'')) {
                const char quote = page_[pos];
                valueStart = ++pos;
                while (pos < page_.size() && page_[pos] != quote) {
                    pos += MarkupCharLength(page_, pos);
                }
                attribute.value = page_.substr(valueStart, pos - valueStart);
                pos += pos < page_.size() ? 1 : 0;
            } else {
                while (pos < page_.size() && !IsMarkupSpace(page_[pos]) && page_[pos] != '>') {
                    pos += MarkupCharLength(page_, pos);
                }
                attribute.value = page_.substr(valueStart, pos - valueStart);
            }
            attribute.valueOffset = valueStart;
        }
        if (!endTag) {
            token.attributes.push_back(attribute);
        }
    }
    token.unclosed = !closed;
    token.raw = page_.substr(start, pos - start);
    pos_ = pos;
}

void HtmlTokenizer::ReadComment(std::size_t start, HtmlToken& token) {
    token.kind = HtmlToken::Kind::Comment;
    token.offset = start;
    std::size_t end = std::string_view::npos;
    if (page_.substr(start).starts_with("<!--")) {
        const std::size_t body = start + 4;
        // "<!-->" and "<!--->" are whole comments, as browsers read them.
        if (page_.substr(body).starts_with(">")) {
            end = body + 1;
        } else if (page_.substr(body).starts_with("->")) {
            end = body + 2;
        }
        for (std::size_t dashes = body; end == std::string_view::npos;) {
            dashes = page_.find("--", dashes);
            if (dashes == std::string_view::npos) {
                break;
            }
            const std::string_view after = page_.substr(dashes + 2);
            if (after.starts_with(">")) {
                end = dashes + 3;
            } else if (after.starts_with("!>")) {
                end = dashes + 4;
            } else {
                ++dashes;
            }
        }
    } else {
        // "<!DOCTYPE ...>", "<?...>" and "</" followed by no letter end at the first ">".
        const std::size_t close = page_.find('>', start + 2);
        end = close == std::string_view::npos ? close : close + 1;
    }
    token.unclosed = end == std::string_view::npos;
    if (token.unclosed) {
        end = page_.size();
    }
    token.raw = page_.substr(start, end - start);
    pos_ = end;
}

void HtmlTokenizer::ReadElementText(HtmlToken& token) {
    const std::string_view element = std::exchange(rawTextElement_, {});
    const std::size_t start = pos_;
    std::size_t end = page_.size();
    for (std::size_t pos = start; (pos = page_.find("</", pos)) != std::string_view::npos; ++pos) {
        const std::size_t nameEnd = pos + 2 + element.size();
        if (nameEnd <= page_.size() && NameIs(page_.substr(pos + 2, element.size()), element) &&
            (nameEnd == page_.size() || IsMarkupSpace(page_[nameEnd]) || page_[nameEnd] == '/' ||
             page_[nameEnd] == '>')) {
            end = pos;
            break;
        }
    }
    token.kind = HtmlToken::Kind::ElementText;
    token.offset = start;
    token.name = element;
    token.raw = page_.substr(start, end - start);
    pos_ = end;
}

}  // namespace krv
