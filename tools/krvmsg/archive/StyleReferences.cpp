#include "tools/krvmsg/archive/StyleReferences.h"

#include <string_view>
#include <vector>

#include "base/Ascii.h"
#include "message_store/HtmlTokenizer.h"
#include "tools/krvmsg/archive/ReferenceTargets.h"

namespace krvmsg::archive {
namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNameByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || byte >= 0x80;
}

class StyleScanner {
  public:
    explicit StyleScanner(std::string_view css) : css_(css) {}

    bool Rewrite(std::string& out) {
        bool changed = false;
        // For each open parenthesis: whether strings inside it are addresses.
        std::vector<bool> addressStrings;
        bool importPending = false;
        while (pos_ < css_.size()) {
            const std::size_t start = pos_;
            const char c = css_[pos_];
            if (css_.substr(pos_).starts_with("/*")) {
                const std::size_t end = css_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? css_.size() : end + 2;
            } else if (c == '"' || c == '\'') {
                const std::string value = ReadString();
                const bool isAddress =
                    importPending || (!addressStrings.empty() && addressStrings.back());
                if (isAddress && !IsOwnReference(value)) {
                    out += "none";
                    changed = true;
                    continue;
                }
            } else if (c == '@') {
                ++pos_;
                if (StartsName()) {
                    importPending = ReadName() == "import";
                }
            } else if (c == ';' || c == '{' || c == '}') {
                importPending = false;
                ++pos_;
            } else if (c == '(') {
                addressStrings.push_back(false);
                ++pos_;
            } else if (c == ')') {
                if (!addressStrings.empty()) {
                    addressStrings.pop_back();
                }
                ++pos_;
            } else if (StartsName()) {
                const std::string name = ReadName();
                if (pos_ < css_.size() && css_[pos_] == '(') {
                    ++pos_;
                    if (name == "url") {
                        if (!IsOwnReference(ReadUrl())) {
                            out += "none";
                            changed = true;
                            continue;
                        }
                    } else if (name == "expression" || name == "alphaimageloader") {
                        SkipToClosingParenthesis();
                        out += "none";
                        changed = true;
                        continue;
                    } else {
                        addressStrings.push_back(name == "image-set" ||
                                                 name == "-webkit-image-set" || name == "src" ||
                                                 name == "image");
                    }
                }
            } else {
                pos_ += krv::MarkupCharLength(css_, pos_);
            }
            out.append(css_.substr(start, pos_ - start));
        }
        return changed;
    }

  private:
    // Whether a name (an identifier) starts at pos_: a letter, "_", "-", a character beyond
    // ASCII, or an escape.
    bool StartsName() const {
        const char c = css_[pos_];
        return (IsNameByte(c) && !(c >= '0' && c <= '9')) || StartsEscape(pos_);
    }

    bool StartsEscape(std::size_t at) const {
        return css_[at] == '\\' && css_.size() - at >= 2 && css_[at + 1] != '\n' &&
               css_[at + 1] != '\r' && css_[at + 1] != '\f';
    }

    // Reads the escape at pos_ into value: up to six hexadecimal digits and one white space
    // after them, or the character after the backslash. Characters beyond ASCII read as "?": no
    // name of the page set holds one.
    void ReadEscape(std::string& value) {
        ++pos_;
        if (!IsHexDigit(css_[pos_])) {
            const std::size_t length = krv::MarkupCharLength(css_, pos_);
            value.append(css_.substr(pos_, length));
            pos_ += length;
            return;
        }
        unsigned codePoint = 0;
        for (int digits = 0; digits < 6 && pos_ < css_.size() && IsHexDigit(css_[pos_]);
             ++digits, ++pos_) {
            const char d = css_[pos_];
            codePoint =
                codePoint * 16 + static_cast<unsigned>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        }
        if (pos_ < css_.size() && (css_[pos_] == ' ' || css_[pos_] == '\t' || css_[pos_] == '\n' ||
                                   css_[pos_] == '\r' || css_[pos_] == '\f')) {
            ++pos_;
        }
        value += codePoint > 0 && codePoint < 0x80 ? static_cast<char>(codePoint) : '?';
    }

    // The name at pos_ with its escapes undone and ASCII letters in lower case.
    std::string ReadName() {
        std::string name;
        while (pos_ < css_.size()) {
            if (StartsEscape(pos_)) {
                ReadEscape(name);
            } else if (IsNameByte(css_[pos_])) {
                const std::size_t length = krv::MarkupCharLength(css_, pos_);
                name.append(css_.substr(pos_, length));
                pos_ += length;
            } else {
                break;
            }
        }
        for (char& c : name) {
            c = base::LowerAscii(c);
        }
        return name;
    }

    // The string at pos_ with its escapes undone; it ends at its quote, or unclosed at a line end.
    std::string ReadString() {
        const char quote = css_[pos_++];
        std::string value;
        while (pos_ < css_.size() && css_[pos_] != quote && css_[pos_] != '\n') {
            if (css_[pos_] == '\\' && css_.size() - pos_ >= 2 && css_[pos_ + 1] == '\n') {
                pos_ += 2;  // an escaped line end continues the string
            } else if (StartsEscape(pos_)) {
                ReadEscape(value);
            } else {
                const std::size_t length = krv::MarkupCharLength(css_, pos_);
                value.append(css_.substr(pos_, length));
                pos_ += length;
            }
        }
        if (pos_ < css_.size() && css_[pos_] == quote) {
            ++pos_;
        }
        return value;
    }

    // The address of a url( whose parenthesis is behind pos_, up to and with its closing
    // parenthesis: quoted or not, escapes undone.
    std::string ReadUrl() {
        SkipSpaces();
        std::string value;
        if (pos_ < css_.size() && (css_[pos_] == '"' || css_[pos_] == '\'')) {
            value = ReadString();
        } else {
            while (pos_ < css_.size() && css_[pos_] != ')' && !base::IsMarkupSpace(css_[pos_])) {
                if (StartsEscape(pos_)) {
                    ReadEscape(value);
                } else {
                    const std::size_t length = krv::MarkupCharLength(css_, pos_);
                    value.append(css_.substr(pos_, length));
                    pos_ += length;
                }
            }
        }
        // Anything else before the parenthesis makes the address a bad one, which the browser
        // skips up to the parenthesis.
        SkipToClosingParenthesis();
        return value;
    }

    // Moves past the parenthesis that closes the one behind pos_, over strings and nested
    // parentheses.
    void SkipToClosingParenthesis() {
        for (int depth = 1; pos_ < css_.size() && depth > 0;) {
            const char c = css_[pos_];
            if (c == '"' || c == '\'') {
                ReadString();
                continue;
            }
            if (StartsEscape(pos_)) {
                std::string ignored;
                ReadEscape(ignored);
                continue;
            }
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            pos_ += krv::MarkupCharLength(css_, pos_);
        }
    }

    void SkipSpaces() {
        while (pos_ < css_.size() && base::IsMarkupSpace(css_[pos_])) {
            ++pos_;
        }
    }

    std::string_view css_;
    std::size_t pos_ = 0;
};

}  // namespace

bool KeepOwnStyleReferences(std::string& css) {
    std::string out;
    out.reserve(css.size());
    if (!StyleScanner(css).Rewrite(out)) {
        return false;
    }
    css = std::move(out);
    return true;
}

}  // namespace krvmsg::archive
