#include "ui/WaitCursor.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitCursor, ShowsTheWaitCursorForItsScopeThenTheOneBefore) {
    const HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, wait);
    ::SetCursor(arrow);
    {
        const ui::CursorRestorer outer = ui::ShowWaitCursor();
        EXPECT_EQ(::GetCursor(), wait);
        {
            const ui::CursorRestorer inner = ui::ShowWaitCursor();
            EXPECT_EQ(::GetCursor(), wait);
        }
        EXPECT_EQ(::GetCursor(), wait) << "an inner scope ended the outer one's wait";
    }
    EXPECT_EQ(::GetCursor(), arrow);
}

TEST(WaitCursor, HidesTheCursorAgainWhenNoneWasShownBefore) {
    ::SetCursor(nullptr);
    {
        const ui::CursorRestorer waiting = ui::ShowWaitCursor();
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(::GetCursor(), nullptr);
}

}  // namespace
