#include "message_store/MessageText.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "base/Ascii.h"
#include "base/Gbk.h"
#include "message_store/HtmlTokenizer.h"
#include "message_store/MessageRecords.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"

namespace krv {
namespace {

// The first read of a message file: its link and the start of its page.
constexpr std::size_t kFirstRead = 16 * 1024;
constexpr std::size_t kScratch = 64 * 1024;

// Elements that a browser shows as blocks or breaks of their own: the words before and after
// them are parted.
bool PartsWords(std::string_view name) {
    static constexpr std::array<std::string_view, 44> kElements{
        {"p",          "br",     "div",     "li",      "td",       "th",     "tr",
         "h1",         "h2",     "h3",      "h4",      "h5",       "h6",     "hr",
         "table",      "ul",     "ol",      "dl",      "dt",       "dd",     "pre",
         "blockquote", "center", "address", "article", "aside",    "header", "footer",
         "section",    "nav",    "main",    "form",    "fieldset", "figure", "figcaption",
         "caption",    "option", "tbody",   "thead",   "tfoot",    "body",   "html",
         "textarea",   "xmp"}};
    for (const std::string_view element : kElements) {
        if (NameIs(name, element)) {
            return true;
        }
    }
    return false;
}

enum class ByteKind : unsigned char { Plain, Lead, WhiteSpaceOrNul };

// What each byte is to the folding below, looked up once per byte.
constexpr std::array<ByteKind, 256> kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    for (std::size_t byte = 0; byte < kinds.size(); ++byte) {
        const char c = static_cast<char>(byte);
        kinds[byte] = base::IsMarkupSpace(c) || c == '\0' ? ByteKind::WhiteSpaceOrNul
                      : base::IsGbkLeadByte(static_cast<unsigned char>(byte)) ? ByteKind::Lead
                                                                              : ByteKind::Plain;
    }
    return kinds;
}();

// Appends text with its white space folded: one space between words, none at the start.
class FoldedText {
  public:
    explicit FoldedText(std::string& out) : out_(out) {}

    void Part() { space_ = true; }

    void Append(std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            // The characters up to the next white space, NUL or broken character go out as
            // they are, in one piece.
            const std::size_t run = pos;
            while (pos < text.size()) {
                const ByteKind kind = kByteKinds[static_cast<unsigned char>(text[pos])];
                if (kind == ByteKind::Plain) {
                    ++pos;
                } else if (kind == ByteKind::Lead && text.size() - pos >= 2 &&
                           static_cast<unsigned char>(text[pos + 1]) >= 0x40) {
                    pos += 2;
                } else {
                    break;
                }
            }
            if (pos > run) {
                Word(text.substr(run, pos - run));
            }
            if (pos == text.size()) {
                break;
            }
            if (base::IsMarkupSpace(text[pos])) {
                space_ = true;
            } else if (text[pos] != '\0') {
                Word("?");  // a lead byte without its trail
            }
            ++pos;
        }
    }

  private:
    void Word(std::string_view characters) {
        if (space_ && !out_.empty() && out_.back() != ' ') {
            out_ += ' ';
        }
        space_ = false;
        out_.append(characters);
    }

    std::string& out_;
    bool space_ = false;
};

// AppendPageText, stopping after the first token that makes text at least enough bytes long.
void AppendPageTextUpTo(std::string_view page, std::string& text, std::size_t enough) {
    FoldedText folded(text);
    folded.Part();
    HtmlTokenizer tokenizer(page);
    HtmlToken token;
    std::string decoded;
    while (text.size() < enough && tokenizer.Next(token)) {
        switch (token.kind) {
            case HtmlToken::Kind::Text:
                if (token.raw.find('&') == std::string_view::npos) {
                    folded.Append(token.raw);  // nothing to decode
                    break;
                }
                decoded.clear();
                AppendDecoded(token.raw, decoded);
                folded.Append(decoded);
                break;
            case HtmlToken::Kind::ElementText:
                if (NameIs(token.name, "textarea")) {
                    decoded.clear();
                    AppendDecoded(token.raw, decoded);
                    folded.Append(decoded);
                } else if (NameIs(token.name, "xmp")) {
                    folded.Append(token.raw);  // shown as written
                }
                break;
            case HtmlToken::Kind::StartTag:
            case HtmlToken::Kind::EndTag:
                if (PartsWords(token.name)) {
                    folded.Part();
                }
                break;
            case HtmlToken::Kind::Comment:
                break;
        }
    }
}

}  // namespace

void AppendPageText(std::string_view page, std::string& text) {
    AppendPageTextUpTo(page, text, std::string::npos);
}

std::string MessageText(std::string_view title, std::string_view link, std::string_view page) {
    std::string text;
    FoldedText folded(text);
    folded.Append(title);
    folded.Part();
    folded.Append(link);
    AppendPageText(page, text);
    return text;
}

namespace {

// Reads a message file's link and page records (never its pictures) and hands them to read
// with the page's title; gives what read gives, or nothing for a folder.
std::optional<std::string> ReadTextRecords(
    const std::string& fileName,
    const std::function<std::optional<std::string>(std::string_view title, std::string_view link,
                                                   std::string_view page)>& read) {
    platform::InputFile file(fileName);
    MessageKey key;
    BuildMessageKey(key);
    // The link and page of most messages fit in a room that need not be made for each.
    char scratch[kScratch];
    MessageFileReader reader(file, key, scratch);
    reader.ReadAhead(kFirstRead);
    if (!file) {
        return std::string();  // a folder, which POSIX opens
    }
    std::string link;
    const MessageFileReader::Record linkRecord = ReadLinkRecord(reader, link);
    const std::optional<MessageFileReader::Record> pageRecord = reader.BeginRecord();
    std::optional<std::string_view> page;
    if (pageRecord) {
        page = reader.Bytes(pageRecord->offset, pageRecord->length);
    }
    if (!page) {
        RaiseStreamReadError();
    }
    return read(FindTitle(*page), reader.BytesRead(linkRecord.offset, linkRecord.length), *page);
}

using base::IsAsciiLetter;
using base::LowerAscii;

constexpr char OtherCase(char c) {
    return IsAsciiLetter(c) ? static_cast<char>(c ^ 0x20) : c;
}

// Whether rest begins with part, or with some of part's first characters and then a "<" or a
// NUL byte. Bytes compare with ASCII letters' case ignored, a superset of what base::FindText
// matches.
bool BeginsWithPartOrItsStartBeforeAGap(std::string_view rest, std::string_view part) {
    const auto same = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
    for (std::size_t pos = 0; pos < part.size();) {
        const std::size_t next = pos + base::GbkCharLength(part, pos);
        if (rest.size() < next ||
            !std::equal(part.begin() + static_cast<std::ptrdiff_t>(pos),
                        part.begin() + static_cast<std::ptrdiff_t>(next),
                        rest.begin() + static_cast<std::ptrdiff_t>(pos), same)) {
            return false;
        }
        pos = next;
        if (pos == part.size() || (pos < rest.size() && (rest[pos] == '<' || rest[pos] == '\0'))) {
            return true;
        }
    }
    return false;
}

// Where page holds no character reference, and part no white space, "?" or control character:
// whether page's text may hold part. Every character of the text then comes from the page as it
// stands, so every byte of part stands in the page. And two characters that follow each other in
// the text follow each other in the page, or have NUL bytes between them, or markup, which
// begins with "<" (a text ends only where markup or the page does). So part stands in the page
// whole, or its first characters do, right before a "<" or a NUL byte.
bool PageMayHoldAsWritten(std::string_view page, std::string_view part) {
    // A byte searched for in vain is the quickest "no".
    for (const char c : part) {
        if (page.find(c) == std::string_view::npos &&
            (OtherCase(c) == c || page.find(OtherCase(c)) == std::string_view::npos)) {
            return false;
        }
    }
    // The candidates are found by a byte search for part's first character: for its last byte,
    // since a trail byte is rarer in GBK text than a lead byte.
    const std::size_t anchor = base::GbkCharLength(part, 0) - 1;
    const char byte = part[anchor];
    const char other = OtherCase(byte);
    constexpr auto npos = std::string_view::npos;
    std::size_t nextByte = page.find(byte, anchor);
    std::size_t nextOther = other == byte ? npos : page.find(other, anchor);
    while (nextByte != npos || nextOther != npos) {
        const std::size_t pos = std::min(nextByte, nextOther);
        if (pos == nextByte) {
            nextByte = page.find(byte, pos + 1);
        } else {
            nextOther = page.find(other, pos + 1);
        }
        if (BeginsWithPartOrItsStartBeforeAGap(page.substr(pos - anchor), part)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool PageTextMayHold(std::string_view page, std::string_view part) {
    if (part.empty()) {
        return false;
    }
    // White space or tags between words make a space, and a broken character a "?": no quick
    // answer for a part that holds either.
    if (std::any_of(part.begin(), part.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == '?' || c == 0x7F;
        })) {
        return true;
    }
    // Nor where references make characters that the page does not hold; those are looked for
    // last, as a page that may hold part needs no look for them.
    return PageMayHoldAsWritten(page, part) || page.find('&') != std::string_view::npos;
}

std::string ReadMessageText(const std::string& fileName) {
    std::string title;
    return ReadMessageText(fileName, title);
}

std::string ReadMessageText(const std::string& fileName, std::string& title) {
    title.clear();
    return *ReadTextRecords(
        fileName, [&](std::string_view pageTitle, std::string_view link, std::string_view page) {
            title = pageTitle;
            return std::optional(MessageText(title, link, page));
        });
}

std::optional<std::string> ReadMessageTextHolding(const std::string& fileName,
                                                  std::string_view part, std::size_t after,
                                                  std::string& title) {
    title.clear();
    return ReadTextRecords(
        fileName,
        [&](std::string_view pageTitle, std::string_view link,
            std::string_view page) -> std::optional<std::string> {
            title = pageTitle;
            std::string text = MessageText(title, link, {});
            const std::size_t at = base::FindText(text, part, true);
            // Where the page cannot hold part, nor can the text unless its title or link does: a
            // part that PageTextMayHold refuses has no space, so it cannot reach across them.
            if (at == std::string::npos && !PageTextMayHold(page, part)) {
                return std::nullopt;
            }
            // The text of title and link begins the message's text: a match there is its first.
            const std::size_t matchEnd = at == std::string::npos ? at : at + part.size();
            AppendPageTextUpTo(
                page, text,
                std::string::npos - matchEnd <= after ? std::string::npos : matchEnd + after);
            return text;
        });
}

}  // namespace krv
