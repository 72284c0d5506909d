// The lead-byte rule that every layer splits GBK text by.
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

}  // namespace
