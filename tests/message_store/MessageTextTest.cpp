#include "message_store/MessageText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Gbk.h"
#include "message_store/MessageRecords.h"
#include "message_store/MessageWriter.h"
#include "platform/Platform.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"

namespace krv {
namespace {

using test::Gbk;

struct PageCase {
    const char* label;
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.label; }
    std::string page;
    std::string text;
};

class PageTextTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageTextTest, GivesWhatAReaderOfThePageSees) {
    std::string text;
    AppendPageText(GetParam().page, text);
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageTextTest,
    ::testing::Values(
        PageCase{"Empty", "", ""},
        PageCase{"TagsGo", "<html><body>a<b>b</b>c</body></html>", "abc"},
        PageCase{"BlocksPartWords", "<p>one</p><p>two</p>x<br>y<td>z", "one two x y z"},
        PageCase{"WhiteSpaceFolds", " \r\n a \t\t b \f\n", "a b"},
        PageCase{"CommentsGo", "a<!-- hidden <b>x</b> -->b", "ab"},
        PageCase{"ScriptStyleAndTitleContentGo",
                 "<title>T</title><script>var s='<p>x</p>';</script><style>p{}</style>v", "v"},
        PageCase{"TextareaShowsItsDecodedText", "<textarea>a&lt;b</textarea>", "a<b"},
        PageCase{"ReferencesDecoded", "&amp;&lt;p&gt;&nbsp;&#20013;&#x6587;",
                 "&<p> " + Gbk("中文")},
        PageCase{"BrokenReferencesStay", "&bogus; &#xZZ;", "&bogus; &#xZZ;"},
        PageCase{"LessThanInText", "1 < 2 and 3<4", "1 < 2 and 3<4"},
        PageCase{"UnclosedTagAtTheEnd", "text<a href=\"x", "text"},
        PageCase{"UnclosedScript", "a<script>b", "a"},
        PageCase{"ChineseText", Gbk("<h1>病毒预警</h1><p>新病毒“熊猫”</p>"),
                 Gbk("病毒预警 新病毒“熊猫”")},
        // A trail byte 0x5C reads as "\" and belongs to its character; a lead byte before "<"
        // has lost its trail and reads as "?".
        PageCase{"BrokenCharacters",
                 "a\x81<b>c\x95\x5C"
                 "d\x81",
                 "a?c\x95\x5C"
                 "d?"},
        PageCase{"NulBytesGo", std::string("a\0b", 3), "ab"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MessageTextTest, JoinsTitleLinkAndPageWithOneSpace) {
    EXPECT_EQ(MessageText(" A  title ", "http://x/\n", "<p> body </p>"), "A title http://x/ body");
    EXPECT_EQ(MessageText("", "", ""), "");
    EXPECT_EQ(MessageText("t", "", "<b></b>"), "t");
}

struct MayHoldCase {
    const char* label;
    std::string page;  // UTF-8, stored as GBK
    std::string part;  // UTF-8
    bool mayHold;
};

class PageTextMayHoldTest : public ::testing::TestWithParam<MayHoldCase> {};

// The quick look says "no" only where the text does not hold the part; the text holds it in
// every case that says "yes" here, however far the page's bytes are from it.
TEST_P(PageTextMayHoldTest, SaysNoOnlyWhereTheTextCannotHoldThePart) {
    const std::string page = Gbk(GetParam().page);
    const std::string part = Gbk(GetParam().part);
    std::string text;
    AppendPageText(page, text);
    EXPECT_EQ(base::FindText(text, part, true) != std::string::npos, GetParam().mayHold) << text;
    EXPECT_EQ(PageTextMayHold(page, part), GetParam().mayHold);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageTextMayHoldTest,
    ::testing::Values(MayHoldCase{"Verbatim", "<p>病毒预警</p>", "毒预", true},
                      MayHoldCase{"LettersInAnyCase", "<p>Worm</p>", "wORM", true},
                      MayHoldCase{"TagBetweenCharacters", "<p>病<b>毒</b></p>", "病毒", true},
                      MayHoldCase{"CommentBetween", "ab<!-- x -->cd", "bc", true},
                      MayHoldCase{"ScriptBetween", "ab<script>x</script>cd", "BC", true},
                      MayHoldCase{"Reference", "<p>&#20013;&#x6587;</p>", "中文", true},
                      MayHoldCase{"NamedReference", "<p>a&amp;b</p>", "a&b", true},
                      MayHoldCase{"NulBetween", std::string("a\0b", 3), "ab", true},
                      MayHoldCase{"FoldedWhiteSpace", "a\r\n\t b", "a b", true},
                      MayHoldCase{"BlockBetween", "a<br>b", "a b", true},
                      MayHoldCase{"Absent", "<p>hello</p>", "xyz", false},
                      MayHoldCase{"WordsApart", "<p>a b</p>", "ab", false},
                      MayHoldCase{"AtThePageStart", "病毒</p>", "病毒", true},
                      // Markup after a later character of the part, not after its start.
                      MayHoldCase{"OnlyALaterCharacterBeforeMarkup", "b<i>a c</i>", "abc", false},
                      MayHoldCase{"StartCutShortByThePageEnd", "m<p>wor", "worm", false},
                      MayHoldCase{"NulElsewhere", std::string("a c\0", 4), "ac", false},
                      MayHoldCase{"EmptyPart", "<p>a</p>", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

class ReadMessageTextTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = scratch.StorePath() + name;
        platform::WriteWholeFile(path, bytes);
        return path;
    }
    test::ScratchFolder scratch;
};

TEST_F(ReadMessageTextTest, ReadsTitleLinkAndPageButNoPicture) {
    MessageParts parts;
    parts.link = "http://example.com/" + Gbk("新闻");
    parts.page = Gbk("<html>\n<title>标题</title>\n<body>正文&amp;内容</body></html>");
    parts.pictures = {"picture text that is no page"};
    const std::string path = Write("1=m.msg", PackMessage(parts));
    EXPECT_EQ(ReadMessageText(path), Gbk("标题 http://example.com/新闻 正文&内容"));
}

TEST_F(ReadMessageTextTest, DamagedPictureDoesNotMatterButADamagedPageRaises) {
    MessageParts parts;
    parts.link = "l";
    parts.page = "<title>t</title>";
    std::string bytes = PackMessage(parts);
    MessageKey key;
    BuildMessageKey(key);
    // A picture record whose length runs past the end of the file.
    std::string picture = std::string("\xFF\x00\x00\x00", 4) + "ab";
    ScramblePiece(key, picture.data(), picture.size(), bytes.size());
    EXPECT_EQ(ReadMessageText(Write("1=p.msg", bytes + picture)), "t l");

    // The page record runs past the end of the file.
    EXPECT_THROW(ReadMessageText(Write("1=d.msg", bytes.substr(0, bytes.size() - 3))),
                 platform::Error);
}

TEST_F(ReadMessageTextTest, MissingFileRaisesTheOpenError) {
    EXPECT_THROW(ReadMessageText(scratch.StorePath() + "1=none.msg"), platform::Error);
}

struct ReadBoundaryCase {
    const char* label;
    std::size_t pageEnd;  // the offset in the file where the page record ends
    std::size_t pictureSize;
};

class ReadBoundaryTest : public ::testing::TestWithParam<ReadBoundaryCase> {
  protected:
    test::ScratchFolder scratch;
};

// The page is read whole wherever it ends beside the reader's first read and its room, with a
// picture after it or none.
TEST_P(ReadBoundaryTest, ReadsThePageWholeWhereverItEnds) {
    MessageParts parts;
    parts.link = "http://example.com/";
    const std::size_t pageSize = GetParam().pageEnd - 8 - parts.link.size();
    const std::string end = "<p>" + Gbk("结尾") + "</p>";
    parts.page = "<p>" + std::string(pageSize - 3 - end.size(), 'x') + end;
    ASSERT_EQ(parts.page.size(), pageSize);
    if (GetParam().pictureSize > 0) {
        parts.pictures = {std::string(GetParam().pictureSize, 'P')};
    }
    const std::string path = scratch.StorePath() + "1=m.msg";
    platform::WriteWholeFile(path, PackMessage(parts));

    const std::string text = MessageText("", parts.link, parts.page);
    EXPECT_EQ(ReadMessageText(path), text);
    std::string title;
    EXPECT_EQ(ReadMessageTextHolding(path, Gbk("结尾"), 0, title), text);
    EXPECT_EQ(ReadMessageTextHolding(path, "PPP", 0, title), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadBoundaryTest,
    ::testing::Values(ReadBoundaryCase{"EndsBeforeTheFirstRead", 16 * 1024 - 1, 100},
                      ReadBoundaryCase{"EndsWithTheFirstRead", 16 * 1024, 100},
                      ReadBoundaryCase{"FileEndsWithTheFirstRead", 16 * 1024, 0},
                      ReadBoundaryCase{"EndsAfterTheFirstRead", 16 * 1024 + 1, 100},
                      ReadBoundaryCase{"EndsBeforeTheRoom", 64 * 1024 - 1, 5000},
                      ReadBoundaryCase{"EndsWithTheRoom", 64 * 1024, 5000},
                      ReadBoundaryCase{"EndsAfterTheRoom", 64 * 1024 + 1, 5000},
                      ReadBoundaryCase{"LargerThanTheRoom", 200 * 1024, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The text is given where the part may be in it: in the page, or only in the title or link.
TEST_F(ReadMessageTextTest, HoldingGivesTheTextWhereThePartMayBe) {
    MessageParts parts;
    parts.link = "http://example.com/virus";
    parts.page = Gbk("<html>\n<title>标题</title>\n<body><p>正<b>文</b></p></body></html>");
    const std::string path = Write("1=m.msg", PackMessage(parts));
    const std::string text = Gbk("标题 http://example.com/virus 正文");
    std::string title;

    constexpr std::size_t kWhole = std::string::npos;

    EXPECT_EQ(ReadMessageTextHolding(path, Gbk("正文"), kWhole, title), text);
    EXPECT_EQ(title, Gbk("标题"));
    EXPECT_EQ(ReadMessageTextHolding(path, "VIRUS", kWhole, title), text);
    EXPECT_EQ(ReadMessageTextHolding(path, Gbk("标题"), kWhole, title), text);
    EXPECT_EQ(ReadMessageTextHolding(path, "worm", kWhole, title), std::nullopt);
    EXPECT_EQ(title, Gbk("标题"));
}

// Where the title holds the part, the text goes on past the match as far as asked, and the rest
// of the page's text is not made; a match only in the page still gets the whole text.
TEST_F(ReadMessageTextTest, HoldingInTheTitleGivesTheTextAsFarAsAsked) {
    MessageParts parts;
    parts.link = "http://example.com/";
    parts.page = Gbk("<title>标题</title>\r\n");
    for (int word = 0; word < 200; ++word) {
        parts.page += "<b>w" + std::to_string(word) + "</b> ";
    }
    const std::string path = Write("1=m.msg", PackMessage(parts));
    const std::string whole = MessageText(Gbk("标题"), parts.link, parts.page);
    std::string title;

    const std::optional<std::string> text = ReadMessageTextHolding(path, Gbk("标题"), 40, title);
    ASSERT_TRUE(text);
    EXPECT_TRUE(whole.starts_with(*text)) << *text;
    EXPECT_GE(text->size(), Gbk("标题").size() + 40);
    EXPECT_EQ(text->find("w199"), std::string::npos);

    EXPECT_EQ(ReadMessageTextHolding(path, "w199", 40, title), whole);
}

}  // namespace
}  // namespace krv
