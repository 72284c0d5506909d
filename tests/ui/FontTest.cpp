#include "ui/Font.h"

#include <gtest/gtest.h>

namespace {

TEST(Font, TextWidthMeasuresInTheGivenFont) {
    const ui::UniqueFont small = ui::CreateFontFrom({L"SimSun", GB2312_CHARSET, 12});
    const ui::UniqueFont large = ui::CreateFontFrom({L"SimSun", GB2312_CHARSET, 24});

    const int narrow = ui::TextWidth(small.Get(), L"AAAA");
    const int wide = ui::TextWidth(large.Get(), L"AAAA");

    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(ui::TextWidth(small.Get(), L""), 0);
}

}  // namespace
