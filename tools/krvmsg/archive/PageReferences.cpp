#include "tools/krvmsg/archive/PageReferences.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <span>
#include <vector>

#include "message_store/HtmlTokenizer.h"
#include "tools/krvmsg/archive/ReferenceTargets.h"
#include "tools/krvmsg/archive/StyleReferences.h"

namespace krvmsg::archive {
namespace {

using krv::HtmlAttribute;
using krv::HtmlToken;
using krv::NameIs;

// Attributes whose value is an address that the browser loads by itself, on any element.
constexpr std::array<std::string_view, 18> kLoadedAddresses = {
    "src",    "srcset", "imagesrcset", "href",     "xlink:href",  "background",
    "poster", "data",   "codebase",    "archive",  "classid",     "manifest",
    "lowsrc", "dynsrc", "ping",        "xml:base", "pluginspage", "srcdoc"};

// The names by which a plug-in's <param> takes an address.
constexpr std::array<std::string_view, 9> kParamAddresses = {
    "movie", "src", "url", "filename", "source", "data", "code", "codebase", "href"};

// SVG's animation elements, which can set an attribute to an address.
constexpr std::array<std::string_view, 5> kAnimations = {"set", "animate", "animatemotion",
                                                         "animatetransform", "animatecolor"};
constexpr std::array<std::string_view, 4> kAnimationValues = {"to", "from", "values", "by"};

constexpr std::array<std::string_view, 1> kRefresh = {"refresh"};

bool IsOneOf(std::string_view name, std::span<const std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view other) { return NameIs(name, other); });
}

std::string Decoded(std::string_view value) {
    std::string decoded;
    krv::AppendDecoded(value, decoded);
    return decoded;
}

// A value as it goes back into the page, in double quotes.
std::string Quoted(std::string_view value) {
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
    }
    return quoted += '"';
}

// The candidates of a srcset that name the page's own pictures, or nothing when none does: each
// candidate is an address and what follows it up to a comma.
std::optional<std::string> OwnCandidates(std::string_view srcset) {
    std::string kept;
    bool removed = false;
    for (std::size_t pos = 0; pos < srcset.size();) {
        pos = srcset.find_first_not_of(" \t\n\r\f,", pos);
        if (pos == std::string_view::npos) {
            break;
        }
        std::size_t end = srcset.find_first_of(" \t\n\r\f", pos);
        end = end == std::string_view::npos ? srcset.size() : end;
        std::string_view address = srcset.substr(pos, end - pos);
        const bool endsAtComma = address.ends_with(',');
        while (address.ends_with(',')) {
            address.remove_suffix(1);
        }
        std::size_t next = end;
        if (!endsAtComma) {
            // Descriptors run to the next comma outside parentheses.
            for (int depth = 0; next < srcset.size() && (srcset[next] != ',' || depth > 0);
                 ++next) {
                depth += srcset[next] == '(' ? 1 : srcset[next] == ')' ? -1 : 0;
            }
        }
        if (IsOwnReference(address)) {
            kept.append(kept.empty() ? "" : ", ").append(srcset.substr(pos, next - pos));
            while (kept.ends_with(',')) {
                kept.pop_back();
            }
        } else {
            removed = true;
        }
        pos = next;
    }
    if (!removed) {
        return std::string(srcset);
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    return kept;
}

// True when a character reference that the tokenizer does not know is left in the decoded
// value: the browser knows more ("&colon;", "&sol;", "&bsol;"), and may read a ":" or "/" there.
bool HoldsUnknownReference(std::string_view value) {
    for (std::size_t amp = value.find('&'); amp != std::string_view::npos;
         amp = value.find('&', amp + 1)) {
        std::size_t end = amp + 1;
        while (end < value.size() && std::isalnum(static_cast<unsigned char>(value[end]))) {
            ++end;
        }
        if (end > amp + 1 && end < value.size() && value[end] == ';') {
            return true;
        }
    }
    return false;
}

struct Edit {
    std::size_t offset;  // in the page
    std::size_t length;
    std::string replacement;
};

class TagRewriter {
  public:
    TagRewriter(std::string_view page, const HtmlToken& tag) : page_(page), tag_(tag) {}

    std::vector<Edit> Edits() {
        const bool isLink = NameIs(tag_.name, "a") || NameIs(tag_.name, "area");
        const bool isParam = NameIs(tag_.name, "param") && HasValue("name", kParamAddresses);
        const bool isRefresh = NameIs(tag_.name, "meta") && HasValue("http-equiv", kRefresh);
        const bool animatesAddress =
            IsOneOf(tag_.name, kAnimations) && HasValue("attributename", kLoadedAddresses);
        for (const HtmlAttribute& attribute : tag_.attributes) {
            const std::string value = Decoded(attribute.value);
            const bool isHref =
                NameIs(attribute.name, "href") || NameIs(attribute.name, "xlink:href");
            if (isLink && isHref) {
                if (OpensAFile(value) || HoldsUnknownReference(value)) {
                    Remove(attribute);
                }
            } else if (IsOneOf(attribute.name, kLoadedAddresses) ||
                       (isParam && NameIs(attribute.name, "value"))) {
                KeepOwn(attribute, value);
            } else if ((isRefresh && (NameIs(attribute.name, "http-equiv") ||
                                      NameIs(attribute.name, "content"))) ||
                       (animatesAddress && (NameIs(attribute.name, "attributename") ||
                                            IsOneOf(attribute.name, kAnimationValues))) ||
                       HoldsUnknownReference(value)) {
                // A reference the tokenizer does not know may be a "(" ("&lpar;") that makes the
                // value a style sheet's function.
                Remove(attribute);
            } else if (value.find('(') != std::string::npos) {
                // A style sheet loads only through a function: url(...), image-set(...).
                std::string style = value;
                if (KeepOwnStyleReferences(style)) {
                    Replace(attribute, style);
                }
            }
        }
        return std::move(edits_);
    }

  private:
    // True when the tag has an attribute of that name whose value, trimmed, is one of values.
    bool HasValue(std::string_view name, std::span<const std::string_view> values) const {
        return std::any_of(tag_.attributes.begin(), tag_.attributes.end(), [&](const auto& a) {
            return NameIs(a.name, name) && IsOneOf(Trimmed(Decoded(a.value)), values);
        });
    }

    static std::string Trimmed(std::string value) {
        value.erase(0, std::min(value.size(), value.find_first_not_of(" \t\n\r\f")));
        value.erase(value.find_last_not_of(" \t\n\r\f") + 1);
        return value;
    }

    void KeepOwn(const HtmlAttribute& attribute, const std::string& value) {
        if (NameIs(attribute.name, "srcset") || NameIs(attribute.name, "imagesrcset")) {
            const std::optional<std::string> own = OwnCandidates(value);
            if (!own) {
                Remove(attribute);
            } else if (*own != value) {
                Replace(attribute, *own);
            }
        } else if (!NameIs(attribute.name, "srcdoc") && IsOwnReference(value)) {
            return;
        } else {
            Remove(attribute);
        }
    }

    // The attribute from its name to the end of its value, with its closing quote.
    std::size_t Start(const HtmlAttribute& attribute) const {
        return static_cast<std::size_t>(attribute.name.data() - page_.data());
    }
    bool IsQuoted(const HtmlAttribute& attribute) const {
        return attribute.hasValue && attribute.valueOffset > 0 &&
               (page_[attribute.valueOffset - 1] == '"' ||
                page_[attribute.valueOffset - 1] == '\'') &&
               attribute.valueOffset - 1 >= Start(attribute) + attribute.name.size();
    }
    std::size_t End(const HtmlAttribute& attribute) const {
        if (!attribute.hasValue) {
            return Start(attribute) + attribute.name.size();
        }
        const std::size_t end = attribute.valueOffset + attribute.value.size();
        return end + (IsQuoted(attribute) && end < page_.size() &&
                              page_[end] == page_[attribute.valueOffset - 1]
                          ? 1
                          : 0);
    }

    void Remove(const HtmlAttribute& attribute) {
        edits_.push_back({Start(attribute), End(attribute) - Start(attribute), ""});
    }

    void Replace(const HtmlAttribute& attribute, std::string_view value) {
        const std::size_t start =
            IsQuoted(attribute) ? attribute.valueOffset - 1 : attribute.valueOffset;
        edits_.push_back({start, End(attribute) - start, Quoted(value)});
    }

    std::string_view page_;
    const HtmlToken& tag_;
    std::vector<Edit> edits_;
};

// Internet Explorer reads markup inside these comments ("<!--[if IE]>...<![endif]-->").
bool IsConditionalComment(std::string_view raw) {
    raw.remove_prefix(raw.starts_with("<!--") ? 4 : 2);
    raw.remove_prefix(std::min(raw.size(), raw.find_first_not_of(" \t\n\r\f")));
    return raw.starts_with("[") && raw.size() >= 3 &&
           (NameIs(raw.substr(1, 2), "if") ||
            (raw.size() >= 6 && NameIs(raw.substr(1, 5), "endif")));
}

std::string Rewrite(std::string_view page, int depth);

// How deep raw-text elements inside raw-text elements are read as markup; deeper ones only lose
// their "<".
constexpr int kMarkupDepth = 4;

// The content of a raw-text element, with no "<" that could open a tag. Where an SVG or MathML
// element around it makes the browser read it as markup, its tags are the page's too: they are
// rewritten as such first.
std::string WithoutTags(const HtmlToken& text, int depth) {
    std::string content(text.raw);
    if (depth < kMarkupDepth && content.find('<') != std::string::npos) {
        content = Rewrite(content, depth + 1);
    }
    const bool isStyle = NameIs(text.name, "style");
    if (isStyle) {
        KeepOwnStyleReferences(content);
        // Inside SVG or MathML the browser undoes character references before it reads the
        // style sheet: one that names an address then is dropped whole.
        std::string decoded = Decoded(content);
        if (decoded != content && KeepOwnStyleReferences(decoded)) {
            content.clear();
        }
    }
    // In a style sheet the escape "\3c " is "<"; elsewhere the text is read as text or not at all.
    const std::string_view lessThan = isStyle ? "\\3c " : "&lt;";
    std::string out;
    out.reserve(content.size());
    for (std::size_t pos = 0; pos < content.size();) {
        const std::size_t length = krv::MarkupCharLength(content, pos);
        if (content[pos] == '<') {
            out += lessThan;
        } else {
            out.append(content, pos, length);
        }
        pos += length;
    }
    return out;
}

std::string Rewrite(std::string_view page, int depth) {
    // The tokens cover the page exactly: the page goes out in runs of the bytes between the
    // tokens that change, each run copied once.
    std::string out;
    out.reserve(page.size());
    std::size_t copied = 0;
    const auto replace = [&](std::size_t offset, std::size_t length, std::string_view bytes) {
        out.append(page.substr(copied, offset - copied)).append(bytes);
        copied = offset + length;
    };
    krv::HtmlTokenizer tokenizer(page);
    HtmlToken token;
    while (tokenizer.Next(token)) {
        switch (token.kind) {
            case HtmlToken::Kind::StartTag:
                // Only an attribute is ever changed.
                if (!token.attributes.empty()) {
                    for (const Edit& edit : TagRewriter(page, token).Edits()) {
                        replace(edit.offset, edit.length, edit.replacement);
                    }
                }
                break;
            case HtmlToken::Kind::ElementText:
                replace(token.offset, token.raw.size(), WithoutTags(token, depth));
                break;
            case HtmlToken::Kind::Comment:
                if (IsConditionalComment(token.raw)) {
                    replace(token.offset, token.raw.size(), "<!---->");
                }
                break;
            case HtmlToken::Kind::Text:
            case HtmlToken::Kind::EndTag:
                break;
        }
    }
    out.append(page.substr(copied));
    return out;
}

}  // namespace

std::string KeepOwnReferences(std::string_view page) {
    return Rewrite(page, 0);
}

}  // namespace krvmsg::archive
