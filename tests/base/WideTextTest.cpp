// GBK and UTF-8 at the Win32 boundary, with the one policy for bytes that are not GBK.
#include "base/win32/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct WidenCase {
    const char* name;
    std::string_view gbk;
    std::wstring_view wide;
};

class WideTextWidenTest : public ::testing::TestWithParam<WidenCase> {};

TEST_P(WideTextWidenTest, ConvertsWithCodePage936) {
    EXPECT_EQ(base::win32::Widen(GetParam().gbk), GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WideTextWidenTest,
    ::testing::Values(WidenCase{"Empty", "", L""},
                      WidenCase{"Chinese", "\xD0\xC5\xCF\xA2", L"信息"},
                      WidenCase{"LeadByteAtEnd", "ab\x81", L"ab\uFFFD"},
                      // 0x81 0x20 is no character: the space after the broken one stays.
                      WidenCase{"LeadByteBeforeSpace", "a\x81 \xD0\xC5", L"a\uFFFD 信"},
                      WidenCase{"NoLeadByte",
                                "a\xFF"
                                "b",
                                L"a\uFFFD"
                                L"b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideText, NarrowWritesQuestionMarkForWhatGbkCannotHold) {
    // ก (THAI CHARACTER KO KAI) has no GBK code; best fit would turn "ø" into "o".
    EXPECT_EQ(base::win32::Narrow(L"aกø信"), "a??\xD0\xC5");
}

TEST(WideText, NarrowExactlyRefusesWhatGbkCannotHold) {
    EXPECT_EQ(base::win32::NarrowExactly(L"信息"), "\xD0\xC5\xCF\xA2");
    EXPECT_FALSE(base::win32::NarrowExactly(L"aก").has_value());
}

TEST(WideText, Utf8GoesThroughUnchanged) {
    // 😀 lies beyond the first plane: two UTF-16 units.
    const std::string utf8 = "a信😀";
    EXPECT_EQ(base::win32::WidenUtf8(utf8), L"a信😀");
    EXPECT_EQ(base::win32::NarrowUtf8(base::win32::WidenUtf8(utf8)), utf8);
}

}  // namespace
