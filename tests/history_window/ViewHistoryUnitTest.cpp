#include "history_window/ViewHistory_Unit.h"

#include "platform/Platform.h"
#include "tests/history_window/ViewHistoryTestSupport.h"
#include "tests/support/GbkText.h"
#include "tests/support/ProgramTexts.h"
#include "tests/support/ScratchFolder.h"
#include "ui/Application.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace krv::test;

// A message posted to every window of the form.
struct PostedCase {
    std::string name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool reaches;
};

void PrintTo(const PostedCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryHookTest : public ViewHistoryTest,
                            public ::testing::WithParamInterface<PostedCase> {};

TEST_P(ViewHistoryHookTest, DropsOnlyRightButtonAndF5ForEveryWindowOfTheForm) {
    const PostedCase& posted = GetParam();
    ShowForm();
    const auto targets = Targets();
    std::vector<std::unique_ptr<MessageRecorder>> recorders;
    for (const auto& [name, window] : targets) {
        ASSERT_NE(window, nullptr) << name;
        recorders.push_back(std::make_unique<MessageRecorder>(window));
    }

    for (const auto& [name, window] : targets) {
        ::PostMessageW(window, posted.message, posted.wParam, posted.lParam);
        ::PostMessageW(window, kSentinel, 0, 0);
    }
    ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] {
        return std::all_of(recorders.begin(), recorders.end(),
                           [](const auto& recorder) { return recorder->Saw(kSentinel); });
    }));

    for (std::size_t at = 0; at < targets.size(); ++at) {
        EXPECT_EQ(recorders[at]->Count(posted.message, posted.wParam), posted.reaches ? 1 : 0)
            << targets[at].first;
    }
}

TEST_P(ViewHistoryHookTest, NeverClearsTheHandledFlag) {
    const PostedCase& posted = GetParam();
    MSG message{form_->Handle(), posted.message, posted.wParam, posted.lParam, 0, {}};
    bool handled = false;
    form_->ApplicationEvents1Message(message, handled);
    EXPECT_EQ(handled, !posted.reaches);

    handled = true;
    form_->ApplicationEvents1Message(message, handled);
    EXPECT_TRUE(handled);
}

// Key-message lParams: repeat count 1, the key's scan code, bit 29 for Alt, bits 30-31 for a
// release.
constexpr LPARAM kF5Press = 0x003F0001;
constexpr LPARAM kF5Release = static_cast<LPARAM>(0xC03F0001u);
constexpr LPARAM kAltF5Press = 0x203F0001;
constexpr LPARAM kAltF5Release = static_cast<LPARAM>(0xE03F0001u);
constexpr LPARAM kClientPoint = MAKELPARAM(4, 4);

INSTANTIATE_TEST_SUITE_P(
    ViewHistory, ViewHistoryHookTest,
    ::testing::Values(
        PostedCase{"RightButtonDown", WM_RBUTTONDOWN, MK_RBUTTON, kClientPoint, false},
        PostedCase{"RightButtonUp", WM_RBUTTONUP, 0, kClientPoint, false},
        PostedCase{"F5Down", WM_KEYDOWN, VK_F5, kF5Press, false},
        PostedCase{"F5Up", WM_KEYUP, VK_F5, kF5Release, false},
        PostedCase{"RightDoubleClick", WM_RBUTTONDBLCLK, MK_RBUTTON, kClientPoint, true},
        PostedCase{"AltF5Down", WM_SYSKEYDOWN, VK_F5, kAltF5Press, true},
        PostedCase{"AltF5Up", WM_SYSKEYUP, VK_F5, kAltF5Release, true},
        PostedCase{"F6Down", WM_KEYDOWN, VK_F6, 0x00400001, true},
        // The character 't' has the same code as VK_F5.
        PostedCase{"CharT", WM_CHAR, VK_F5, 0x00140001, true},
        PostedCase{"MiddleButtonDown", WM_MBUTTONDOWN, MK_MBUTTON, kClientPoint, true}),
    [](const auto& info) { return info.param.name; });

enum class Focus { Tree, List };

// Gives the focus to the tree or the list and returns that control.
ui::Control& FocusOn(Tfrm_ViewHistory& form, Focus focus) {
    ui::Control& control = focus == Focus::Tree ? static_cast<ui::Control&>(form.tv_History)
                                                : static_cast<ui::Control&>(form.lv_History);
    control.SetFocus();
    return control;
}

struct KeyCase {
    std::string name;
    std::vector<WORD> held;  // keys held with F5
    Focus focus;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryF5Test : public ViewHistoryTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ViewHistoryF5Test, TypedF5NeverReachesTheFocusedControl) {
    ShowForm();
    ui::Control& focused = FocusOn(*form_, GetParam().focus);
    ASSERT_EQ(::GetFocus(), focused.Handle());
    MessageRecorder recorder(focused.Handle());

    PressKey(VK_F5, GetParam().held);
    // F6 follows as the mark that the keys before it have been handled.
    PressKey(VK_F6);
    ASSERT_TRUE(krv::test::ProcessUntil(application_,
                                        [&] { return recorder.Count(WM_KEYUP, VK_F6) == 1; }));

    EXPECT_FALSE(recorder.SawKey(VK_F5));
    for (const WORD key : GetParam().held) {
        EXPECT_EQ(recorder.Count(WM_KEYDOWN, key), 1);
        EXPECT_EQ(recorder.Count(WM_KEYUP, key), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ViewHistory, ViewHistoryF5Test,
                         ::testing::Values(KeyCase{"TreeF5", {}, Focus::Tree},
                                           KeyCase{"TreeShiftF5", {VK_SHIFT}, Focus::Tree},
                                           KeyCase{"TreeCtrlF5", {VK_CONTROL}, Focus::Tree},
                                           KeyCase{"ListF5", {}, Focus::List},
                                           KeyCase{"ListShiftF5", {VK_SHIFT}, Focus::List},
                                           KeyCase{"ListCtrlF5", {VK_CONTROL}, Focus::List}),
                         [](const auto& info) { return info.param.name; });

enum class Clicked { Tree, List, ToolBar, PreviewPanel };

struct RightClickCase {
    std::string name;
    Clicked clicked;
};

void PrintTo(const RightClickCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryRightClickTest : public ViewHistoryTest,
                                  public ::testing::WithParamInterface<RightClickCase> {
  protected:
    // The control clicked and a point of its client area that shows it.
    std::pair<HWND, POINT> Spot() {
        switch (GetParam().clicked) {
            case Clicked::Tree:
                return {form_->tv_History.Handle(),
                        krv::test::Centre(form_->tv_History.NodeRect(form_->tv_History.NodeAt(3)))};
            case Clicked::List:
                return {form_->lv_History.Handle(), {40, 60}};
            case Clicked::ToolBar:
                return {form_->ToolBar1.Handle(), krv::test::Centre(form_->ToolBar1.ButtonRect(0))};
            case Clicked::PreviewPanel:
                // Left of the browser, which sits in the panel's middle.
                return {form_->pnl_Bottom.Handle(), {6, 6}};
        }
        return {};
    }
};

TEST_P(ViewHistoryRightClickTest, NeitherPressNorReleaseReachesTheControl) {
    ShowForm();
    const auto [window, client] = Spot();
    const POINT screen = ScreenPoint(window, client);
    ASSERT_EQ(::WindowFromPoint(screen), window);
    MessageRecorder recorder(window);
    MoveCursorTo(screen);
    krv::test::ProcessUntil(
        application_, [&] { return recorder.Saw(WM_MOUSEMOVE); }, std::chrono::milliseconds(500));
    recorder.Clear();

    // A move away after the click marks the point where the click has been handled; the click
    // itself may bring moves to where it is made.
    const POINT away{client.x + 3, client.y};
    ClickAt(screen, {}, MouseButton::kRight);
    MoveCursorTo(ScreenPoint(window, away));
    // A control that took the click may hold on to the mouse, so the move never comes: the
    // checks below still say what reached it.
    EXPECT_TRUE(krv::test::ProcessUntil(application_, [&] { return recorder.SawMoveTo(away); }))
        << "the move after the click did not arrive";

    EXPECT_FALSE(recorder.Saw(WM_RBUTTONDOWN));
    EXPECT_FALSE(recorder.Saw(WM_RBUTTONUP));
    EXPECT_FALSE(recorder.Saw(WM_CONTEXTMENU));
}

INSTANTIATE_TEST_SUITE_P(ViewHistory, ViewHistoryRightClickTest,
                         ::testing::Values(RightClickCase{"Tree", Clicked::Tree},
                                           RightClickCase{"List", Clicked::List},
                                           RightClickCase{"ToolBar", Clicked::ToolBar},
                                           RightClickCase{"PreviewPanel", Clicked::PreviewPanel}),
                         [](const auto& info) { return info.param.name; });

struct AccessKeyCase {
    std::string name;
    WORD key;
    Focus focus;
    std::string button;
};

void PrintTo(const AccessKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryAccessKeyTest : public ViewHistoryTest,
                                 public ::testing::WithParamInterface<AccessKeyCase> {};

TEST_P(ViewHistoryAccessKeyTest, AltLetterPressesItsButton) {
    ShowForm();
    std::vector<std::string> clicked;
    for (auto [button, name] :
         {std::pair{form_->tb_View, "tb_View"}, std::pair{form_->tb_DelInfo, "tb_DelInfo"},
          std::pair{form_->tb_DelAll, "tb_DelAll"}}) {
        button->onClick = [&clicked, name] { clicked.push_back(name); };
    }
    ui::Control& focused = FocusOn(*form_, GetParam().focus);
    ASSERT_EQ(::GetFocus(), focused.Handle());
    MessageRecorder recorder(focused.Handle());

    PressKey(GetParam().key, {VK_MENU});
    PressKey(VK_F6);
    ASSERT_TRUE(krv::test::ProcessUntil(application_,
                                        [&] { return recorder.Count(WM_KEYUP, VK_F6) == 1; }));

    EXPECT_EQ(clicked, std::vector<std::string>{GetParam().button});
    EXPECT_EQ(::GetFocus(), focused.Handle());
}

INSTANTIATE_TEST_SUITE_P(
    ViewHistory, ViewHistoryAccessKeyTest,
    ::testing::Values(AccessKeyCase{"TreeAltV", 'V', Focus::Tree, "tb_View"},
                      AccessKeyCase{"TreeAltD", 'D', Focus::Tree, "tb_DelInfo"},
                      AccessKeyCase{"TreeAltA", 'A', Focus::Tree, "tb_DelAll"},
                      AccessKeyCase{"ListAltV", 'V', Focus::List, "tb_View"},
                      AccessKeyCase{"ListAltD", 'D', Focus::List, "tb_DelInfo"},
                      AccessKeyCase{"ListAltA", 'A', Focus::List, "tb_DelAll"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ViewHistoryTest, CreationSetsTheProgramDirectoryAndAnEmptyPictureList) {
    ShowForm();
    std::wstring executable(MAX_PATH, L'\0');
    executable.resize(::GetModuleFileNameW(nullptr, executable.data(), MAX_PATH));
    ASSERT_FALSE(executable.empty());
    const std::string expected = Narrow(executable.substr(0, executable.rfind(L'\\') + 1));

    EXPECT_EQ(AppDir, expected);
    ASSERT_GE(AppDir.size(), 2u);
    EXPECT_EQ(AppDir.back(), '\\');
    EXPECT_NE(AppDir[AppDir.size() - 2], '\\');
    ASSERT_NE(PictureFiles, nullptr);
    EXPECT_TRUE(PictureFiles->empty());
    EXPECT_EQ(form_->pnl_Status.Text(), L"");
    EXPECT_EQ(::GetWindowTextLengthW(form_->pnl_Status.Handle()), 0);
}

TEST_F(ViewHistoryTest, DestroyingTheWindowFreesThePictureListButNotItsFiles) {
    ShowForm();
    const ScratchFolder scratch;
    const std::filesystem::path picture = scratch.Path() / L"msgpic1.jpg";
    std::ofstream(picture, std::ios::binary) << "jpeg";
    ASSERT_NE(PictureFiles, nullptr);
    PictureFiles->push_back(Narrow(picture.wstring()));

    form_->Destroy();

    EXPECT_EQ(PictureFiles, nullptr);
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_TRUE(TakeQuitMessage());
}

TEST_F(ViewHistoryTest, ShowingExpandsTheGroupsAndNumbersTheLeaves) {
    ShowForm();
    const std::vector<std::optional<std::int32_t>> expected = {std::nullopt, 1, 2, 3, 4, 5,
                                                               std::nullopt, 6, 7};

    for (int run = 1; run <= 2; ++run) {
        EXPECT_EQ(TreeData(), expected) << "after numbering " << run << " time(s)";
        form_->NumberCategories();
    }
    for (int index : {0, 6}) {
        EXPECT_TRUE(form_->tv_History.IsExpanded(form_->tv_History.NodeAt(index))) << index;
    }
    // Virus alerts are category 4.
    EXPECT_EQ(form_->tv_History.Text(form_->tv_History.NodeAt(4)), L"病毒预警");
}

// The program's form with an error escaping its start-up once its controls exist.
class FailingViewHistory : public Tfrm_ViewHistory {
  public:
    inline static const std::string kMessage =
        Gbk("Cannot open file \"C:\\历史\\1=x.msg\". Access denied");

  protected:
    void CreateControls() override {
        Tfrm_ViewHistory::CreateControls();
        throw platform::Error(kMessage);
    }
};

TEST(ViewHistoryStartUp, ErrorIsShownInTheErrorBoxAndGivesExitCodeOne) {
    ui::Application application;
    std::vector<Box> boxes;
    const ui::MessageBoxOverride boxOverride(
        application, [&](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
            boxes.push_back({text, caption, flags});
            return IDOK;
        });

    const int exitCode = application.Execute([](ui::Application& app) {
        app.SetTitle(kApplicationTitle);
        app.CreateForm<FailingViewHistory>();
    });
    TakeQuitMessage();

    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Cannot open file \"C:\\历史\\1=x.msg\". Access denied");
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    EXPECT_EQ(::FindWindowW(kWindowClassName, nullptr), nullptr);
    EXPECT_EQ(PictureFiles, nullptr);
}

}  // namespace
