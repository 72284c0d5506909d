#include "ui/ToolBar.h"

#include "UiTestSupport.h"
#include "tests/support/Input.h"
#include "tests/support/MessageLoop.h"
#include "ui/Application.h"
#include "ui/ApplicationEvents.h"
#include "ui/Error.h"
#include "ui/ListView.h"
#include "ui/TreeView.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct AccessKeyCase {
    std::wstring caption;
    wchar_t expected;
};

class ToolBarAccessKeyTest : public ::testing::TestWithParam<AccessKeyCase> {};

TEST_P(ToolBarAccessKeyTest, IsTheLetterAfterTheAmpersand) {
    ui::Application application;
    ui::ToolBar bar;
    krv::test::HostForm form([&](krv::test::HostForm& host) { bar.Create(host); });
    form.Create();

    EXPECT_EQ(bar.AddButton(GetParam().caption).AccessKey(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ToolBar, ToolBarAccessKeyTest,
    ::testing::Values(AccessKeyCase{L"查看(&V)", L'V'}, AccessKeyCase{L"&delete", L'D'},
                      AccessKeyCase{L"a&&b", 0}, AccessKeyCase{L"a&&b&c", L'C'},
                      AccessKeyCase{L"plain", 0}, AccessKeyCase{L"trailing&", 0}));

// The program's bar: a list above, the bar at the bottom with three buttons and a separator.
class ToolBarTest : public ::testing::Test {
  protected:
    ToolBarTest()
        : form_([this](krv::test::HostForm& host) {
              list_.SetAlign(ui::Align::Client);
              list_.Create(host);
              bar_.SetAlign(ui::Align::Bottom);
              bar_.SetBounds({0, 0, 10, 21});
              bar_.Create(host);
          }) {
        form_.SetClientSize(503, 300);
        form_.Create();
        bar_.SetButtonSize(103, 20);
        bar_.SetIndent(5);
        for (const wchar_t* caption : {L"查看(&V)", L"", L"删除信息(&D)", L"删除所有信息(&A)"}) {
            const int index = bar_.ButtonCount();
            ui::ToolButton& button =
                *caption == L'\0' ? bar_.AddSeparator(8) : bar_.AddButton(caption);
            button.onClick = [this, index] { clicked_.push_back(index); };
            buttons_.push_back(&button);
        }
        form_.Show();
        krv::test::BringToFront(form_.Handle());
    }

    // Gives the input and runs the loop until the key message has passed.
    void Await(UINT message, WORD key, const std::function<void()>& input) {
        bool seen = false;
        ui::ApplicationEvents events;
        events.onMessage = [&](MSG& queued, bool&) {
            seen = seen || (queued.message == message && queued.wParam == key);
        };
        input();
        ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] { return seen; }));
    }
    // Presses F6, which the bar leaves alone: the input before it has then been handled.
    void FinishInput() {
        Await(WM_KEYUP, VK_F6, [] { krv::test::PressKey(VK_F6); });
    }

    int HotItem() const {
        return static_cast<int>(::SendMessageW(bar_.Handle(), TB_GETHOTITEM, 0, 0));
    }

    ui::Application application_;
    ui::ListView list_;
    ui::ToolBar bar_;
    krv::test::HostForm form_;
    std::vector<ui::ToolButton*> buttons_;
    std::vector<int> clicked_;
};

TEST_F(ToolBarTest, ButtonsSitWhereTheLayoutPutsThem) {
    struct Expected {
        int left;
        int width;
    };
    const Expected expected[] = {{5, 103}, {108, 8}, {116, 103}, {219, 103}};
    for (int index = 0; index < bar_.ButtonCount(); ++index) {
        const RECT rect = bar_.ButtonRect(index);
        EXPECT_EQ(rect.left, expected[index].left) << "button " << index;
        EXPECT_EQ(rect.right - rect.left, expected[index].width) << "button " << index;
    }
    EXPECT_EQ(bar_.ButtonRect(0).bottom - bar_.ButtonRect(0).top, 20);
    EXPECT_EQ(bar_.GetBounds(), (ui::Bounds{0, 279, 503, 21}));
}

// A separator's width is given again at another DPI; the buttons after it move along and keep
// their handlers.
TEST_F(ToolBarTest, SeparatorTakesANewWidthInItsPlace) {
    bar_.SetSeparatorWidth(*buttons_[1], 12);

    ASSERT_EQ(bar_.ButtonCount(), 4);
    const int lefts[] = {5, 108, 120, 223};
    for (int index = 0; index < bar_.ButtonCount(); ++index) {
        EXPECT_EQ(bar_.ButtonRect(index).left, lefts[index]) << "button " << index;
    }
    EXPECT_EQ(bar_.ButtonRect(1).right - bar_.ButtonRect(1).left, 12);
    krv::test::ClickAt(bar_.Handle(), krv::test::Centre(bar_.ButtonRect(3)));
    EXPECT_TRUE(krv::test::ProcessUntil(application_, [this] { return !clicked_.empty(); }));
    EXPECT_EQ(clicked_, std::vector<int>{3});
}

// The buttons get the height asked for whatever the captions' font, and back again when a
// smaller font and height follow a larger one (another DPI, say).
TEST_F(ToolBarTest, ButtonsTakeTheHeightAskedForWithAnyFont) {
    const auto buttonHeight = [this] {
        const RECT button = bar_.ButtonRect(0);
        return button.bottom - button.top;
    };
    bar_.SetBounds({0, 0, 10, 32});
    form_.SetFont({L"SimSun", GB2312_CHARSET, 18});
    bar_.SetButtonSize(155, 30);
    EXPECT_EQ(buttonHeight(), 30);
    EXPECT_EQ(bar_.ButtonRect(0).right - bar_.ButtonRect(0).left, 155);

    bar_.SetBounds({0, 0, 10, 21});
    form_.SetFont({L"SimSun", GB2312_CHARSET, 12});
    bar_.SetButtonSize(103, 20);
    EXPECT_EQ(buttonHeight(), 20);
    EXPECT_EQ(bar_.ButtonRect(0).right - bar_.ButtonRect(0).left, 103);
}

TEST_F(ToolBarTest, OnlyASeparatorTakesASeparatorWidth) {
    EXPECT_THROW(bar_.SetSeparatorWidth(*buttons_[0], 12), ui::Error);
}

TEST_F(ToolBarTest, MouseClickRaisesTheButtonsHandler) {
    krv::test::ClickAt(bar_.Handle(), krv::test::Centre(bar_.ButtonRect(2)));
    ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] { return !clicked_.empty(); }));

    EXPECT_EQ(clicked_, (std::vector<int>{2}));
}

struct AltCase {
    std::string name;
    WORD key;
    std::vector<int> expected;
};

class ToolBarAltTest : public ToolBarTest, public ::testing::WithParamInterface<AltCase> {};

TEST_P(ToolBarAltTest, AltLetterPressesItsButtonWithTheFocusInTheList) {
    list_.SetFocus();
    ASSERT_EQ(::GetFocus(), list_.Handle());
    // A message the test posts after the keys marks the point where they have all been handled.
    bool keysDone = false;
    ui::ApplicationEvents events;
    events.onMessage = [&](MSG& message, bool&) {
        keysDone = keysDone || message.message == WM_APP + 9;
    };

    krv::test::PressKey(GetParam().key, {VK_MENU});
    krv::test::ProcessUntil(
        application_, [&] { return !clicked_.empty(); }, std::chrono::milliseconds(500));
    ::PostMessageW(form_.Handle(), WM_APP + 9, 0, 0);
    ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] { return keysDone; }));

    EXPECT_EQ(clicked_, GetParam().expected);
    // The key was taken: the window did not enter its menu mode.
    EXPECT_EQ(::GetFocus(), list_.Handle());
}

INSTANTIATE_TEST_SUITE_P(ToolBar, ToolBarAltTest,
                         ::testing::Values(AltCase{"V", 'V', {0}}, AltCase{"D", 'D', {2}},
                                           AltCase{"A", 'A', {3}}, AltCase{"NoButton", 'X', {}}),
                         [](const auto& info) { return info.param.name; });

struct KeyboardCase {
    std::string name;
    std::vector<WORD> keys;
    std::vector<int> expected;
};

class ToolBarKeyboardTest : public ToolBarTest,
                            public ::testing::WithParamInterface<KeyboardCase> {};

TEST_P(ToolBarKeyboardTest, WithTheFocusArrowsMoveTheHotButtonAndEnterOrSpacePressIt) {
    bar_.SetFocus();
    ASSERT_EQ(::GetFocus(), bar_.Handle());

    for (const WORD key : GetParam().keys) {
        krv::test::PressKey(key);
    }
    ASSERT_NO_FATAL_FAILURE(FinishInput());

    EXPECT_EQ(clicked_, GetParam().expected);
    EXPECT_EQ(::GetFocus(), bar_.Handle());
}

INSTANTIATE_TEST_SUITE_P(
    ToolBar, ToolBarKeyboardTest,
    ::testing::Values(KeyboardCase{"EnterPressesTheFirst", {VK_RETURN}, {0}},
                      KeyboardCase{"RightPassesTheSeparator", {VK_RIGHT, VK_RETURN}, {2}},
                      KeyboardCase{"SpacePresses", {VK_RIGHT, VK_DOWN, VK_SPACE}, {3}},
                      KeyboardCase{
                          "RightWrapsRound", {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN}, {0}},
                      KeyboardCase{"LeftWrapsRound", {VK_LEFT, VK_RETURN}, {3}},
                      KeyboardCase{"TwoPresses", {VK_RETURN, VK_UP, VK_SPACE}, {0, 3}},
                      KeyboardCase{"ArrowsAlonePressNothing", {VK_RIGHT, VK_LEFT, VK_DOWN}, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ToolBarTest, KeepsTheKeyboardsChoiceWhileTheFocusIsAway) {
    bar_.SetFocus();
    krv::test::PressKey(VK_RIGHT);
    ASSERT_NO_FATAL_FAILURE(FinishInput());
    list_.SetFocus();
    EXPECT_EQ(HotItem(), -1);

    bar_.SetFocus();
    EXPECT_EQ(HotItem(), 2);
    krv::test::PressKey(VK_RETURN);
    ASSERT_NO_FATAL_FAILURE(FinishInput());
    EXPECT_EQ(clicked_, std::vector<int>{2});
}

class ToolBarHeldKeyTest : public ToolBarTest, public ::testing::WithParamInterface<WORD> {};

// A key held down repeats its press; the bar presses once, as the key comes up, so that the
// repeats never reach a box that the press opens.
TEST_P(ToolBarHeldKeyTest, PressesOnceAsTheKeyComesUp) {
    const WORD key = GetParam();
    bar_.SetFocus();
    for (int repeat = 0; repeat < 4; ++repeat) {
        ASSERT_NO_FATAL_FAILURE(Await(WM_KEYDOWN, key, [key] { krv::test::KeyDown(key); }));
    }
    EXPECT_EQ(clicked_, std::vector<int>{}) << "pressed while the key was held";

    ASSERT_NO_FATAL_FAILURE(Await(WM_KEYUP, key, [key] { krv::test::KeyUp(key); }));
    EXPECT_EQ(clicked_, std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(ToolBar, ToolBarHeldKeyTest, ::testing::Values(VK_RETURN, VK_SPACE),
                         [](const auto& info) {
                             return std::string(info.param == VK_RETURN ? "Enter" : "Space");
                         });

struct MouseCase {
    std::string name;
    // Where the mouse goes, in order: a button's index, or -1 for the list, off the bar.
    std::vector<int> route;
};

void PrintTo(const MouseCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolBarMouseTest : public ToolBarTest, public ::testing::WithParamInterface<MouseCase> {
  protected:
    // Moves the mouse there and runs the loop until the window under it has seen it come and,
    // when it comes off the bar, the bar has seen it go.
    void MoveMouse(int place) {
        const bool onBar = place >= 0;
        const HWND window = onBar ? bar_.Handle() : list_.Handle();
        RECT client{};
        ::GetClientRect(window, &client);
        const POINT point =
            onBar ? krv::test::Centre(bar_.ButtonRect(place)) : krv::test::Centre(client);
        bool arrived = false;
        bool left = onBar || !onBar_;
        ui::ApplicationEvents events;
        events.onMessage = [&](MSG& message, bool&) {
            arrived = arrived || (message.hwnd == window && message.message == WM_MOUSEMOVE);
            left = left || (message.hwnd == bar_.Handle() && message.message == WM_MOUSELEAVE);
        };
        krv::test::MoveCursorTo(krv::test::ScreenPoint(window, point));
        ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] { return arrived && left; }))
            << "the mouse did not reach " << place;
        onBar_ = onBar;
    }

    bool onBar_ = false;
};

// With the focus in the bar, the mouse neither moves nor clears the keyboard's choice: the hot
// button stays the chosen one, and Enter presses it wherever the mouse is.
TEST_P(ToolBarMouseTest, LeavesTheKeyboardsChoiceAlone) {
    ASSERT_NO_FATAL_FAILURE(MoveMouse(-1));
    bar_.SetFocus();
    krv::test::PressKey(VK_RIGHT);
    ASSERT_NO_FATAL_FAILURE(FinishInput());
    ASSERT_EQ(HotItem(), 2);

    for (const int place : GetParam().route) {
        ASSERT_NO_FATAL_FAILURE(MoveMouse(place));
        EXPECT_EQ(HotItem(), 2) << "with the mouse at " << place;
    }
    krv::test::PressKey(VK_RETURN);
    ASSERT_NO_FATAL_FAILURE(FinishInput());

    EXPECT_EQ(clicked_, std::vector<int>{2});
}

INSTANTIATE_TEST_SUITE_P(ToolBar, ToolBarMouseTest,
                         ::testing::Values(MouseCase{"PassingOverAnotherButton", {3, -1}},
                                           MouseCase{"RestingOverAnotherButton", {0}},
                                           MouseCase{"LeavingTheChosenButton", {2, -1}},
                                           MouseCase{"CrossingTheBar", {0, 3, -1}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
