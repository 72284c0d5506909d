#include "ui/Form.h"

#include "UiTestSupport.h"
#include "tests/support/Input.h"
#include "tests/support/MessageLoop.h"
#include "ui/Application.h"
#include "ui/Error.h"
#include "ui/ListView.h"
#include "ui/Panel.h"
#include "ui/ToolBar.h"
#include "ui/TreeView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A form that registers its own window class, as the program's main window does.
class NamedForm : public krv::test::HostForm {
  public:
    using HostForm::HostForm;

  protected:
    void CreateParams(ui::WindowParams& params) override {
        HostForm::CreateParams(params);
        ui::SetClassName(params, L"KRV_UI_TEST");
    }
};

class FormTest : public ::testing::Test {
  protected:
    ui::Application application_;
};

TEST_F(FormTest, DerivedCreateParamsNameTheWindowClass) {
    NamedForm form;
    form.SetCaption(L"《KorvanWisplet》");
    form.Create();

    wchar_t className[64]{};
    ::GetClassNameW(form.Handle(), className, 64);
    EXPECT_STREQ(className, L"KRV_UI_TEST");
    EXPECT_EQ(::FindWindowW(L"KRV_UI_TEST", nullptr), form.Handle());
    EXPECT_EQ(form.Caption(), L"《KorvanWisplet》");
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(form.Handle(), GWL_STYLE));
    for (DWORD part : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME}) {
        EXPECT_EQ(style & part, part) << std::hex << part;
    }
}

TEST_F(FormTest, ClassNameMustFitItsField) {
    ui::WindowParams params;
    EXPECT_THROW(ui::SetClassName(params, std::wstring(64, L'x')), ui::Error);
    ui::SetClassName(params, std::wstring(63, L'x'));
    EXPECT_EQ(params.className[62], L'x');
    EXPECT_EQ(params.className[63], L'\0');
}

TEST_F(FormTest, CreateShowAndResizeComeInOrderBeforeTheWindowIsVisible) {
    ui::Panel panel;
    std::vector<std::string> events;
    krv::test::HostForm form([&](krv::test::HostForm& host) {
        panel.SetAlign(ui::Align::Client);
        panel.Create(host);
    });
    auto note = [&](const char* event) {
        events.push_back(std::string(event) +
                         (::IsWindowVisible(form.Handle()) ? " visible" : " hidden"));
    };
    form.onCreate = [&] {
        EXPECT_TRUE(panel.IsCreated());
        note("create");
    };
    form.onShow = [&] { note("show"); };
    form.onResize = [&] { note("resize"); };
    form.SetClientSize(688, 446);
    form.Create();
    form.Show();

    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "create hidden");
    EXPECT_EQ(events[1], "show hidden");
    EXPECT_EQ(events[2], "resize hidden");
    EXPECT_TRUE(::IsWindowVisible(form.Handle()));
    EXPECT_EQ(form.ClientSize().cx, 688);
    EXPECT_EQ(form.ClientSize().cy, 446);
    // Centred on the work area of the window's monitor, which leaves out the task bar.
    RECT window{};
    ::GetWindowRect(form.Handle(), &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(
        ::GetMonitorInfoW(::MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    EXPECT_LE(std::abs((window.left + window.right) / 2 - (work.left + work.right) / 2), 1);
    EXPECT_LE(std::abs((window.top + window.bottom) / 2 - (work.top + work.bottom) / 2), 1);
}

struct ShowCase {
    std::string name;
    int command;
    bool zoomed;
    bool iconic;
};

class FormShowTest : public FormTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(FormShowTest, OpensInTheStateAskedFor) {
    ui::Panel panel;
    krv::test::HostForm form([&](krv::test::HostForm& host) {
        panel.SetAlign(ui::Align::Client);
        panel.Create(host);
    });
    form.SetClientSize(300, 200);
    form.Create();

    form.Show(GetParam().command);

    EXPECT_TRUE(::IsWindowVisible(form.Handle()));
    EXPECT_EQ(::IsZoomed(form.Handle()) != FALSE, GetParam().zoomed);
    EXPECT_EQ(::IsIconic(form.Handle()) != FALSE, GetParam().iconic);
    if (GetParam().zoomed) {
        EXPECT_GT(form.ClientSize().cx, 300);
        EXPECT_EQ(panel.Width(), form.ClientSize().cx);
    }
}

INSTANTIATE_TEST_SUITE_P(Form, FormShowTest,
                         ::testing::Values(ShowCase{"Normal", SW_SHOWNORMAL, false, false},
                                           ShowCase{"Maximised", SW_SHOWMAXIMIZED, true, false},
                                           ShowCase{"MinimisedWithoutActivation",
                                                    SW_SHOWMINNOACTIVE, false, true}),
                         [](const auto& info) { return info.param.name; });

struct TabCase {
    std::string name;
    int focusedAt;           // index into {tree, list, tool bar}
    std::vector<WORD> held;  // keys held with Tab
    int expected;
};

class FormTabTest : public FormTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(FormTabTest, TabMovesTheFocusThroughTheTabStopsInCreationOrder) {
    // A tree on the left; on the right a panel with a list above a tool bar.
    ui::TreeView tree;
    ui::Panel right;
    ui::ListView list;
    ui::ToolBar bar;
    krv::test::HostForm form([&](krv::test::HostForm& host) {
        tree.SetAlign(ui::Align::Left);
        tree.SetBounds({0, 0, 100, 10});
        tree.Create(host);
        right.SetAlign(ui::Align::Client);
        right.Create(host);
        list.SetAlign(ui::Align::Client);
        list.Create(right);
        bar.SetAlign(ui::Align::Bottom);
        bar.SetBounds({0, 0, 10, 21});
        bar.Create(right);
    });
    form.SetClientSize(300, 200);
    form.Create();
    form.Show();
    krv::test::BringToFront(form.Handle());
    const HWND stops[] = {tree.Handle(), list.Handle(), bar.Handle()};
    ::SetFocus(stops[GetParam().focusedAt]);
    ASSERT_EQ(::GetFocus(), stops[GetParam().focusedAt]);

    krv::test::PressKey(VK_TAB, GetParam().held);

    EXPECT_TRUE(krv::test::ProcessUntil(
        application_, [&] { return ::GetFocus() == stops[GetParam().expected]; }));
}

INSTANTIATE_TEST_SUITE_P(Form, FormTabTest,
                         ::testing::Values(TabCase{"TreeToList", 0, {}, 1},
                                           TabCase{"ListToToolBar", 1, {}, 2},
                                           TabCase{"ToolBarRoundToTree", 2, {}, 0},
                                           TabCase{"ShiftFromTreeRoundToToolBar", 0, {VK_SHIFT}, 2},
                                           TabCase{"ShiftFromToolBarToList", 2, {VK_SHIFT}, 1},
                                           TabCase{"ShiftFromListToTree", 1, {VK_SHIFT}, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FormTest, FontReachesEveryControlAlsoThoseMadeLater) {
    ui::Panel early;
    ui::ListView later;
    krv::test::HostForm form([&](krv::test::HostForm& host) { early.Create(host); });
    form.SetFont({L"SimSun", GB2312_CHARSET, 12});
    form.Create();
    later.Create(early);

    const HFONT first = form.Font();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(early.Font(), first);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(later.Handle(), WM_GETFONT, 0, 0)), first);

    form.SetFont({L"SimSun", GB2312_CHARSET, 16});
    EXPECT_NE(form.Font(), first);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(later.Handle(), WM_GETFONT, 0, 0)),
              form.Font());
    LOGFONTW description{};
    ::GetObjectW(form.Font(), sizeof description, &description);
    EXPECT_EQ(description.lfHeight, -16);
    EXPECT_EQ(description.lfCharSet, GB2312_CHARSET);
}

struct DpiChangeCase {
    std::string name;
    int dpi;
    // The suggested rectangle's size relative to the window's present one.
    int grow;
};

class FormDpiChangeTest : public FormTest, public ::testing::WithParamInterface<DpiChangeCase> {};

// The form lays its figures out first; then the window takes the suggested place, and the
// aligned controls and onResize follow, also when the size stays the same.
TEST_P(FormDpiChangeTest, LaysOutAgainAtTheSuggestedPlace) {
    ui::Panel panel;
    std::vector<std::string> events;
    krv::test::HostForm form([&](krv::test::HostForm& host) {
        panel.SetAlign(ui::Align::Bottom);
        panel.SetBounds({0, 0, 10, 20});
        panel.Create(host);
    });
    form.onResize = [&] { events.push_back("resize"); };
    form.onDpiChanged = [&](int oldDpi) {
        events.push_back("dpi " + std::to_string(oldDpi) + " to " + std::to_string(form.Dpi()));
        panel.SetBounds({0, 0, 10, 30});
    };
    form.SetClientSize(400, 300);
    form.Create();
    form.Show();
    const int startDpi = form.Dpi();
    ASSERT_EQ(startDpi, ui::ScreenDpi());
    events.clear();

    RECT suggested{};
    ::GetWindowRect(form.Handle(), &suggested);
    ::OffsetRect(&suggested, 10, 20);
    suggested.right += GetParam().grow;
    suggested.bottom += GetParam().grow;
    ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(GetParam().dpi, GetParam().dpi),
                   reinterpret_cast<LPARAM>(&suggested));

    EXPECT_EQ(form.Dpi(), GetParam().dpi);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(),
              "dpi " + std::to_string(startDpi) + " to " + std::to_string(GetParam().dpi));
    EXPECT_EQ(events.back(), "resize");
    RECT window{};
    ::GetWindowRect(form.Handle(), &window);
    EXPECT_TRUE(::EqualRect(&window, &suggested));
    const SIZE client = form.ClientSize();
    EXPECT_EQ(panel.GetBounds(), (ui::Bounds{0, client.cy - 30, client.cx, 30}));
}

INSTANTIATE_TEST_SUITE_P(Form, FormDpiChangeTest,
                         ::testing::Values(DpiChangeCase{"LargerAndMoved", 144, 100},
                                           DpiChangeCase{"SameSizeMoved", 120, 0},
                                           DpiChangeCase{"SmallerAndMoved", 96, -50}),
                         [](const auto& info) { return info.param.name; });

// Another window of the program takes the front and goes: the focus comes back to the control
// that had it, not to the form itself.
TEST_F(FormTest, TheFocusComesBackToItsControlWhenTheFormIsActiveAgain) {
    ui::TreeView tree;
    ui::ListView list;
    krv::test::HostForm form([&](krv::test::HostForm& host) {
        tree.SetAlign(ui::Align::Left);
        tree.SetBounds({0, 0, 100, 10});
        tree.Create(host);
        list.SetAlign(ui::Align::Client);
        list.Create(host);
    });
    form.SetClientSize(300, 200);
    form.Create();
    form.Show();
    krv::test::BringToFront(form.Handle());
    list.SetFocus();
    ASSERT_EQ(::GetFocus(), list.Handle());

    HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                   form.Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::SetActiveWindow(other);
    ASSERT_NE(::GetFocus(), list.Handle());
    ::DestroyWindow(other);

    EXPECT_TRUE(
        krv::test::ProcessUntil(application_, [&] { return ::GetFocus() == list.Handle(); }))
        << "the focus is on " << ::GetFocus();
}

}  // namespace
