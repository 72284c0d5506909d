#include "message_store/MessageText.h"

#include <optional>

#include "base/Gbk.h"
#include "message_store/HtmlTokenizer.h"
#include "message_store/MessageRecords.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"

namespace krv {
namespace {

// The first read of a message file: its link and the start of its page.
constexpr std::size_t kFirstRead = 16 * 1024;

constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Elements that a browser shows as blocks or breaks of their own: the words before and after
// them are parted.
bool PartsWords(std::string_view name) {
    for (const std::string_view element :
         {"p",          "br",     "div",     "li",      "td",       "th",     "tr",
          "h1",         "h2",     "h3",      "h4",      "h5",       "h6",     "hr",
          "table",      "ul",     "ol",      "dl",      "dt",       "dd",     "pre",
          "blockquote", "center", "address", "article", "aside",    "header", "footer",
          "section",    "nav",    "main",    "form",    "fieldset", "figure", "figcaption",
          "caption",    "option", "tbody",   "thead",   "tfoot",    "body",   "html",
          "textarea",   "xmp"}) {
        if (NameIs(name, element)) {
            return true;
        }
    }
    return false;
}

// Appends text with its white space folded: one space between words, none at the start.
class FoldedText {
  public:
    explicit FoldedText(std::string& out) : out_(out) {}

    void Part() { space_ = true; }

    void Append(std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            const char c = text[pos];
            if (IsSpace(c)) {
                space_ = true;
                ++pos;
                continue;
            }
            if (c == '\0') {
                ++pos;
                continue;
            }
            if (space_ && !out_.empty() && out_.back() != ' ') {
                out_ += ' ';
            }
            space_ = false;
            if (!base::IsGbkLeadByte(static_cast<unsigned char>(c))) {
                out_ += c;
                ++pos;
            } else if (text.size() - pos >= 2 &&
                       static_cast<unsigned char>(text[pos + 1]) >= 0x40) {
                out_.append(text.substr(pos, 2));
                pos += 2;
            } else {
                out_ += '?';  // a lead byte without its trail
                ++pos;
            }
        }
    }

  private:
    std::string& out_;
    bool space_ = false;
};

}  // namespace

void AppendPageText(std::string_view page, std::string& text) {
    FoldedText folded(text);
    folded.Part();
    HtmlTokenizer tokenizer(page);
    HtmlToken token;
    std::string decoded;
    while (tokenizer.Next(token)) {
        switch (token.kind) {
            case HtmlToken::Kind::Text:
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

std::string MessageText(std::string_view title, std::string_view link, std::string_view page) {
    std::string text;
    FoldedText folded(text);
    folded.Append(title);
    folded.Part();
    folded.Append(link);
    AppendPageText(page, text);
    return text;
}

std::string ReadMessageText(const std::string& fileName) {
    platform::InputFile file(fileName);
    MessageKey key;
    BuildMessageKey(key);
    MessageFileReader reader(file, key);
    reader.ReadAhead(kFirstRead);
    if (!file) {
        return {};  // a folder, which POSIX opens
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
    const std::string title = FindTitle(*page);
    return MessageText(title, reader.BytesRead(linkRecord.offset, linkRecord.length), *page);
}

}  // namespace krv
