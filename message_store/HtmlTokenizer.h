// The one HTML tokenizer of the system: it splits a message's page (GBK bytes) into text, tags,
// comments and the raw content of elements such as <script> and <style>, the way a browser's
// tokenizer reads them, closely enough to tell what a reader of the page sees and what the page
// makes the browser load. It never raises: a page that is not well-formed HTML (unclosed tags, a
// "<" in the text, broken characters) still comes out as tokens. Like every search in the
// system it works on GBK characters: the byte after a lead byte is its trail byte, whatever its
// value, so a trail byte that reads as "<" or ">" starts or ends nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace krv {

// One attribute of a start tag, as written.
struct HtmlAttribute {
    std::string_view name;
    // The value without its quotes, its character references not decoded; empty when the
    // attribute has none.
    std::string_view value;
    // Where value begins in the page (for an attribute without a value: where its name ends).
    std::size_t valueOffset = 0;
    bool hasValue = false;
};

struct HtmlToken {
    enum class Kind {
        Text,         // text between tags, character references not decoded
        StartTag,     // "<name attributes...>"
        EndTag,       // "</name ...>"
        Comment,      // "<!-- ... -->", and what browsers read as a comment: "<!...>", "<?...>"
        ElementText,  // the content of a raw-text element (see IsRawTextElement), up to its end tag
    };
    Kind kind = Kind::Text;
    // The token's bytes: the tokens of a page cover it exactly, in order.
    std::string_view raw;
    std::size_t offset = 0;  // of raw in the page
    // The tag's name as written (tags); the name of the element whose content this is
    // (ElementText).
    std::string_view name;
    std::vector<HtmlAttribute> attributes;  // start tags only
    bool selfClosing = false;               // a start tag that ends in "/>"
    bool unclosed = false;                  // a tag or comment that the end of the page cut short
};

// A pull tokenizer: each call of Next gives the page's next token.
class HtmlTokenizer {
  public:
    explicit HtmlTokenizer(std::string_view page) : page_(page) {}

    // Fills token with the next token; false at the end of the page. The token's attribute
    // list keeps its room from call to call.
    bool Next(HtmlToken& token);

  private:
    void ReadTag(std::size_t start, bool endTag, HtmlToken& token);
    void ReadComment(std::size_t start, HtmlToken& token);
    void ReadElementText(HtmlToken& token);

    std::string_view page_;
    std::size_t pos_ = 0;
    // After the start tag of a raw-text element: its name, whose end tag ends its content.
    std::string_view rawTextElement_;
};

// True when the two names are equal with ASCII letters' case ignored.
bool NameIs(std::string_view name, std::string_view other);

// Elements whose content is text up to their end tag, with no tags inside: script, style,
// title, textarea, xmp, iframe, noembed, noframes.
bool IsRawTextElement(std::string_view name);

// Appends text to out with its character references decoded into GBK: "&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;", "&nbsp;" (as a space) and the other common named ones, and "&#20013;" and
// "&#x4E2D;". A reference that names nothing known stays as written; a character that GBK cannot
// hold becomes "?".
void AppendDecoded(std::string_view text, std::string& out);

}  // namespace krv
