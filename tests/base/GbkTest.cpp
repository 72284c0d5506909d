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

struct TextCase {
    const char* name;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    std::string part;
    bool ignoreAsciiCase;
    std::size_t expected;
};

class GbkFindTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(GbkFindTextTest, MatchesWholeCharactersOnly) {
    const TextCase& c = GetParam();
    EXPECT_EQ(base::FindText(c.text, c.part, c.ignoreAsciiCase), c.expected);
}

// 中 is 0xD6 0xD0 and 文 0xCE 0xC4: the bytes 0xD0 0xCE, across the two, are 形 (0xD0 0xCE).
INSTANTIATE_TEST_SUITE_P(
    Texts, GbkFindTextTest,
    ::testing::Values(
        TextCase{"AsciiExact", "Virus alert", "alert", false, 6},
        TextCase{"CaseMatters", "Virus alert", "ALERT", false, npos},
        TextCase{"CaseIgnored", "Virus ALERT", "aLeRt", true, 6},
        TextCase{"DoubleByte", "x\xD6\xD0\xCE\xC4", "\xCE\xC4", true, 3},
        TextCase{"NotAcrossTwoCharacters", "\xD6\xD0\xCE\xC4", "\xD0\xCE", false, npos},
        TextCase{"LaterWholeCharacter", "\xD6\xD0\xCE\xC4\xD0\xCE", "\xD0\xCE", false, 4},
        // 0x81 0x61 is one character whose trail byte reads as "a": it is no letter.
        TextCase{"TrailByteIsNoLetter",
                 "\x81"
                 "ab",
                 "AB", true, npos},
        TextCase{"TrailByteKeepsItsCase",
                 "\x81"
                 "a",
                 "\x81"
                 "A",
                 true, npos},
        TextCase{"TrailByteExact",
                 "\x81"
                 "a",
                 "\x81"
                 "a",
                 true, 0},
        TextCase{"EndInsideACharacter", "a\xD6\xD0", "a\xD6", false, npos},
        TextCase{"NulIsACharacter", std::string("a\0b", 3), "b", false, 2},
        TextCase{"EmptyPart", "abc", "", true, npos},
        TextCase{"PartLongerThanText", "ab", "abc", true, npos}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
