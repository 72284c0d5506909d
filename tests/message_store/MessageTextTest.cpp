#include "message_store/MessageText.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace krv
