// The lead-byte rule that every layer splits GBK text by, and the searches built on it.
#include "base/Gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct CharLengthCase {
    const char* name;
    std::string_view text;
    std::size_t pos;
    std::size_t length;
};

class GbkCharLengthTest : public ::testing::TestWithParam<CharLengthCase> {};

TEST_P(GbkCharLengthTest, CountsTheCharacterAtPos) {
    EXPECT_EQ(base::GbkCharLength(GetParam().text, GetParam().pos), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GbkCharLengthTest,
    ::testing::Values(CharLengthCase{"Ascii", "ab", 0, 1},
                      // 年
                      CharLengthCase{"DoubleByte", "\xC4\xEA", 0, 2},
                      // 誠: its trail byte is a backslash, and still belongs to it
                      CharLengthCase{"BackslashTrailByte", "\xD5\x5C", 0, 2},
                      CharLengthCase{"LowestLeadByte", "\x81\x40", 0, 2},
                      CharLengthCase{"HighestLeadByte", "\xFE\xFE", 0, 2},
                      CharLengthCase{"LeadByteAtEnd", "a\x81", 1, 1},
                      CharLengthCase{"ByteBelowLeadRange", "\x80\x40", 0, 1},
                      CharLengthCase{"ByteAboveLeadRange", "\xFF\x40", 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr auto npos = std::string_view::npos;

struct SearchCase {
    const char* name;
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    std::string part;
    std::size_t expected;
};

class GbkFindTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(GbkFindTest, FindsOnlyOnCharacterBoundaries) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(base::FindOnCharBoundary(c.text, c.part), c.expected);
}

// 0x81 0x41 is one character whose trail byte reads as "A".
INSTANTIATE_TEST_SUITE_P(
    Gbk, GbkFindTest,
    ::testing::Values(SearchCase{"AsciiFirstOccurrence", "a<title>b<title>", "<title>", 1},
                      SearchCase{"SkipsMatchAtTrailByte",
                                 "\x81"
                                 "ABxAB",
                                 "AB", 4},
                      SearchCase{"OnlyAtTrailByte",
                                 "\x81"
                                 "AB",
                                 "AB", npos},
                      // 测试, two bytes each.
                      SearchCase{"AfterDoubleByteCharacters",
                                 "\xB2\xE2\xCA\xD4"
                                 "AB",
                                 "AB", 4},
                      // 测
                      SearchCase{"DoubleBytePart", "x\xB2\xE2", "\xB2\xE2", 1},
                      SearchCase{"LeadByteAtEnd", "a\x81", "\x81", 1},
                      // The character that ends the text is whole: its trail byte is no match.
                      SearchCase{"OnlyAtTrailByteOfLastCharacter",
                                 "x\x81"
                                 "A",
                                 "A", npos},
                      // 0x80 and 0xFF start no character; 0xFE does.
                      SearchCase{"ByteBelowLeadRange",
                                 "\x80"
                                 "AB",
                                 "AB", 1},
                      SearchCase{"ByteAboveLeadRange",
                                 "\xFF"
                                 "AB",
                                 "AB", 1},
                      SearchCase{"HighestLeadByte",
                                 "\xFE"
                                 "AB",
                                 "AB", npos},
                      SearchCase{"StopsAtNul", std::string("ab\0cd", 5), "cd", npos},
                      SearchCase{"EmptyPart", "abc", "", npos},
                      SearchCase{"EmptyText", "", "a", npos},
                      SearchCase{"CaseSensitive", "<TITLE>", "<title>", npos}),
    [](const auto& info) { return std::string(info.param.name); });

struct DelimiterCase {
    const char* name;
    friend void PrintTo(const DelimiterCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    std::size_t expected;
};

class GbkLastDelimiterTest : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(GbkLastDelimiterTest, IgnoresTrailBytes) {
    EXPECT_EQ(base::FindLastDelimiter(GetParam().text, "\\:"), GetParam().expected);
}

// 0x81 0x5C is one character whose trail byte reads as a backslash.
INSTANTIATE_TEST_SUITE_P(
    Gbk, GbkLastDelimiterTest,
    ::testing::Values(DelimiterCase{"LastBackslash", "C:\\dir\\file", 6},
                      DelimiterCase{"Colon", "http://host/a", 4},
                      DelimiterCase{"TrailBackslashOnly",
                                    "\x81\x5C"
                                    "x",
                                    npos},
                      DelimiterCase{"BackslashBeforeTrailBackslash",
                                    "a\\\x81\x5C"
                                    "b",
                                    1},
                      DelimiterCase{"TrailBackslashEndsTheText", "a\\\x81\x5C", 1},
                      DelimiterCase{"BackslashAfterByteBelowLeadRange", "a\\\x80\x5C", 3},
                      DelimiterCase{"None", "file.txt", npos}, DelimiterCase{"Empty", "", npos}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
