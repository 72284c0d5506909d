#include "message_store/HtmlTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GbkText.h"

namespace krv {
namespace {

using test::Gbk;
using Kind = HtmlToken::Kind;

// A token as the tests compare it: its kind, name and bytes, and its attributes as
// "name=value" (or "name" without a value).
struct Seen {
    Kind kind;
    std::string name;
    std::string raw;
    std::vector<std::string> attributes = {};
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* os) {
    *os << static_cast<int>(seen.kind) << " <" << seen.name << "> [" << seen.raw << "]";
    for (const auto& attribute : seen.attributes) {
        *os << " {" << attribute << "}";
    }
}

std::vector<Seen> Tokens(std::string_view page) {
    std::vector<Seen> tokens;
    HtmlTokenizer tokenizer(page);
    HtmlToken token;
    std::size_t covered = 0;
    while (tokenizer.Next(token)) {
        // The tokens cover the page exactly, in order.
        EXPECT_EQ(token.offset, covered);
        EXPECT_EQ(page.substr(token.offset, token.raw.size()), token.raw);
        covered += token.raw.size();
        Seen seen{token.kind, std::string(token.name), std::string(token.raw)};
        for (const auto& attribute : token.attributes) {
            EXPECT_EQ(page.substr(attribute.valueOffset, attribute.value.size()), attribute.value);
            std::string written(attribute.name);
            if (attribute.hasValue) {
                written.append("=").append(attribute.value);
            }
            seen.attributes.push_back(written);
        }
        tokens.push_back(seen);
    }
    EXPECT_EQ(covered, page.size());
    return tokens;
}

struct TokenCase {
    const char* label;
    friend void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.label; }
    std::string page;
    std::vector<Seen> tokens;
};

class HtmlTokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(HtmlTokenizerTest, SplitsThePageAsABrowserReadsIt) {
    EXPECT_EQ(Tokens(GetParam().page), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlTokenizerTest,
    ::testing::Values(
        TokenCase{"Empty", "", {}},
        TokenCase{"TextAndTags",
                  "a<b>c</b >d",
                  {{Kind::Text, "", "a"},
                   {Kind::StartTag, "b", "<b>"},
                   {Kind::Text, "", "c"},
                   {Kind::EndTag, "b", "</b >"},
                   {Kind::Text, "", "d"}}},
        TokenCase{"AttributesOfEveryQuoting",
                  "<img SRC=\"a b\" alt='x>y' width=10 hidden data-x = v/>",
                  {{Kind::StartTag,
                    "img",
                    "<img SRC=\"a b\" alt='x>y' width=10 hidden data-x = v/>",
                    {"SRC=a b", "alt=x>y", "width=10", "hidden", "data-x=v/"}}}},
        TokenCase{"SelfClosingAndSlashes",
                  "<br/><a / href=x / >",
                  {{Kind::StartTag, "br", "<br/>"},
                   {Kind::StartTag, "a", "<a / href=x / >", {"href=x"}}}},
        TokenCase{"LessThanInTextIsText", "1 < 2 <3 <", {{Kind::Text, "", "1 < 2 <3 <"}}},
        TokenCase{"CommentsAndDeclarations",
                  "<!DOCTYPE html><!-- a <b> -- c --><!--><?xml x?></3>x",
                  {{Kind::Comment, "", "<!DOCTYPE html>"},
                   {Kind::Comment, "", "<!-- a <b> -- c -->"},
                   {Kind::Comment, "", "<!-->"},
                   {Kind::Comment, "", "<?xml x?>"},
                   {Kind::Comment, "", "</3>"},
                   {Kind::Text, "", "x"}}},
        TokenCase{"ScriptContentIsNoMarkup",
                  "<script>if (a<b) x='</p>';</SCRIPT >t",
                  {{Kind::StartTag, "script", "<script>"},
                   {Kind::ElementText, "script", "if (a<b) x='</p>';"},
                   {Kind::EndTag, "SCRIPT", "</SCRIPT >"},
                   {Kind::Text, "", "t"}}},
        TokenCase{"StyleEndedByItsOwnEndTagOnly",
                  "<style>a{}</styles></style>",
                  {{Kind::StartTag, "style", "<style>"},
                   {Kind::ElementText, "style", "a{}</styles>"},
                   {Kind::EndTag, "style", "</style>"}}},
        TokenCase{"UnclosedScriptRunsToTheEnd",
                  "<script>x<b>",
                  {{Kind::StartTag, "script", "<script>"}, {Kind::ElementText, "script", "x<b>"}}},
        TokenCase{"UnclosedTagAtTheEndIsStillATag",
                  "x<img src=\"http://h/",
                  {{Kind::Text, "", "x"},
                   {Kind::StartTag, "img", "<img src=\"http://h/", {"src=http://h/"}}}},
        TokenCase{"UnclosedCommentRunsToTheEnd", "<!-- a", {{Kind::Comment, "", "<!-- a"}}},
        // 0xB0 0xA1 is one character; a lead byte before a byte below 0x40 is no character
        // with it, as a browser decoding GBK reads it, so the "<" and the quote still count.
        TokenCase{"GbkInTextAndValues",
                  Gbk("中<p title=\"文\">") + "\x81<b>" + "<i a=\"\x81\" b=c>",
                  {{Kind::Text, "", Gbk("中")},
                   {Kind::StartTag, "p", Gbk("<p title=\"文\">"), {Gbk("title=文")}},
                   {Kind::Text, "", "\x81"},
                   {Kind::StartTag, "b", "<b>"},
                   {Kind::StartTag, "i", "<i a=\"\x81\" b=c>", {"a=\x81", "b=c"}}}},
        // A trail byte may read as an ASCII letter or as "\": it belongs to its character.
        TokenCase{"TrailByteThatReadsAsAsciiBelongsToItsCharacter",
                  "<a href=\x81\x5C>",
                  {{Kind::StartTag, "a", "<a href=\x81\x5C>", {"href=\x81\x5C"}}}}),
    [](const auto& info) { return std::string(info.param.label); });

struct DecodeCase {
    const char* label;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }
    std::string raw;
    std::string decoded;
};

class AppendDecodedTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AppendDecodedTest, DecodesCharacterReferencesIntoGbk) {
    std::string out = "[";
    AppendDecoded(GetParam().raw, out);
    EXPECT_EQ(out, "[" + GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    References, AppendDecodedTest,
    ::testing::Values(DecodeCase{"Plain", "abc", "abc"},
                      DecodeCase{"Named", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
                      DecodeCase{"NoBreakSpaceIsASpace", "a&nbsp;b", "a b"},
                      DecodeCase{"Decimal", "&#20013;&#25991;", Gbk("中文")},
                      DecodeCase{"Hexadecimal", "&#x4E2D;&#X4e2d;", Gbk("中中")},
                      DecodeCase{"WithoutSemicolon", "&amp &lt3 &#65B", "& <3 AB"},
                      DecodeCase{"OtherNamed", "&hellip;&ldquo;&times;", Gbk("…“×")},
                      DecodeCase{"NamedButNotInGbk", "&copy;", "?"},
                      DecodeCase{"UnknownStaysAsWritten", "&nosuch; & &; &#; &#x;",
                                 "&nosuch; & &; &#; &#x;"},
                      DecodeCase{"NamedNeedsItsSemicolonUnlessOld", "&copy x", "&copy x"},
                      DecodeCase{"OutOfRangeAndZero", "&#0;&#xD800;&#99999999999999;", "???"},
                      DecodeCase{"NotInGbk", "&#x1F600;", "?"},
                      DecodeCase{"WindowsCharactersOfOldPages", "&#147;x&#148;", Gbk("“x”")},
                      DecodeCase{"AmpersandAtTheEnd", "a&", "a&"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace krv
