#include "ui/Application.h"

#include "UiTestSupport.h"
#include "tests/support/GbkText.h"
#include "ui/ApplicationEvents.h"
#include "ui/Error.h"
#include "ui/ListView.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirst = WM_APP + 1;
constexpr UINT kSecond = WM_APP + 2;
constexpr UINT kThird = WM_APP + 3;

// An error's message is GBK, as the store's messages are.
const std::string kDiskFull = krv::test::Gbk("错误: disk full");

struct Box {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

// A window of the framework that notes the application messages it receives, may throw on one
// of them, and takes the messages offered before dispatch that the test's preTranslate takes.
template <typename Base>
class Recording : public Base {
  public:
    using Base::Base;
    std::vector<UINT> received;
    UINT throwOn = 0;
    std::function<bool(MSG& message)> preTranslate;

    bool PreTranslateMessage(MSG& message) override {
        return preTranslate && preTranslate(message);
    }

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_APP && message < WM_APP + 0x100) {
            received.push_back(message);
            if (message == throwOn) {
                throw ui::Error(kDiskFull);
            }
            return 0;
        }
        return Base::HandleMessage(message, wParam, lParam);
    }
};

using RecordingForm = Recording<krv::test::HostForm>;
using RecordingPanel = Recording<ui::Panel>;

class ApplicationTest : public ::testing::Test {
  protected:
    ui::Application application_;
    std::vector<Box> boxes_;
    const ui::MessageBoxOverride boxOverride_{
        application_,
        [this](HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
            boxes_.push_back({owner, text, caption, flags});
            return IDOK;
        }};
};

TEST_F(ApplicationTest, HookSeesEveryMessageAndDropsTheMarkedOnes) {
    std::vector<UINT> seen;
    ui::ApplicationEvents events;
    events.onMessage = [&](MSG& message, bool& handled) {
        if (message.message >= WM_APP && message.message < WM_APP + 0x100) {
            seen.push_back(message.message);
            handled = message.message == kSecond;
        }
    };
    std::vector<UINT> received;
    const int exitCode = application_.Execute([&](ui::Application& application) {
        auto& made = application.CreateForm<RecordingForm>();
        made.onDestroy = [&] { received = made.received; };
        for (UINT message : {kFirst, kSecond, kThird}) {
            ::PostMessageW(made.Handle(), message, 0, 0);
        }
        ::PostMessageW(made.Handle(), WM_CLOSE, 0, 0);
    });

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(seen, (std::vector<UINT>{kFirst, kSecond, kThird}));
    EXPECT_EQ(received, (std::vector<UINT>{kFirst, kThird}));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ApplicationTest, EveryHookSeesTheMessageInTheOrderTheyWereMadeWhileItLives) {
    RecordingForm form;
    form.Create();
    std::vector<std::string> seen;
    ui::ApplicationEvents first;
    first.onMessage = [&](MSG& message, bool& handled) {
        if (message.message == kFirst || message.message == kSecond) {
            seen.push_back("first");
            handled = true;
        }
    };
    {
        ui::ApplicationEvents second;
        second.onMessage = [&](MSG& message, bool& handled) {
            if (message.message == kFirst || message.message == kSecond) {
                seen.push_back(handled ? "second, handled" : "second");
            }
        };
        ::PostMessageW(form.Handle(), kFirst, 0, 0);
        application_.ProcessMessages();
    }
    ::PostMessageW(form.Handle(), kSecond, 0, 0);
    application_.ProcessMessages();

    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second, handled", "first"}));
    EXPECT_TRUE(form.received.empty());
}

TEST(ApplicationEvents, NeedsARunningApplication) {
    EXPECT_THROW(ui::ApplicationEvents(), ui::Error);
}

TEST_F(ApplicationTest, WindowsSeeWhatTheHookLetsThroughAndMayTakeIt) {
    ui::ApplicationEvents events;
    events.onMessage = [](MSG& message, bool& handled) {
        handled = handled || message.message == kFirst;
    };
    std::vector<UINT> offered;
    std::vector<UINT> received;
    application_.Execute([&](ui::Application& application) {
        auto& made = application.CreateForm<RecordingForm>();
        made.preTranslate = [&](MSG& message) {
            if (message.message >= WM_APP && message.message < WM_APP + 0x100) {
                offered.push_back(message.message);
            }
            return message.message == kThird;
        };
        made.onDestroy = [&] { received = made.received; };
        for (UINT message : {kFirst, kSecond, kThird}) {
            ::PostMessageW(made.Handle(), message, 0, 0);
        }
        ::PostMessageW(made.Handle(), WM_CLOSE, 0, 0);
    });

    EXPECT_EQ(offered, (std::vector<UINT>{kSecond, kThird}));
    EXPECT_EQ(received, (std::vector<UINT>{kSecond}));
}

struct ChainCase {
    std::string name;
    bool toForeignChild;           // the message is for a window the framework did not make
    std::set<std::string> taking;  // the windows that take the message
    std::vector<std::string> offered;
    bool dispatched;
};

class ApplicationChainTest : public ApplicationTest,
                             public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ApplicationChainTest, OffersTheMessageToItsWindowThenEachParentUntilOneTakesIt) {
    const ChainCase& c = GetParam();
    RecordingPanel outer;
    RecordingPanel inner;
    RecordingForm form([&](krv::test::HostForm& host) {
        outer.Create(host);
        inner.Create(outer);
    });
    form.Create();
    HWND foreign = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, inner.Handle(),
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    std::vector<std::string> offered;
    auto offer = [&](std::string name) {
        return [&offered, &c, name](MSG& message) {
            if (message.message != kFirst) {
                return false;
            }
            offered.push_back(name);
            return c.taking.contains(name);
        };
    };
    inner.preTranslate = offer("inner");
    outer.preTranslate = offer("outer");
    form.preTranslate = offer("form");

    ::PostMessageW(c.toForeignChild ? foreign : inner.Handle(), kFirst, 0, 0);
    application_.ProcessMessages();

    EXPECT_EQ(offered, c.offered);
    if (!c.toForeignChild) {
        EXPECT_EQ(inner.received.size(), c.dispatched ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Application, ApplicationChainTest,
    ::testing::Values(ChainCase{"NoneTakesIt", false, {}, {"inner", "outer", "form"}, true},
                      ChainCase{"ItsWindowTakesIt", false, {"inner"}, {"inner"}, false},
                      ChainCase{"ParentTakesIt", false, {"outer"}, {"inner", "outer"}, false},
                      ChainCase{"FormTakesIt", false, {"form"}, {"inner", "outer", "form"}, false},
                      ChainCase{
                          "ForeignChildPassesItUp", true, {"outer"}, {"inner", "outer"}, false}),
    [](const auto& info) { return info.param.name; });

// Where an error escapes while the loop runs.
enum class ThrowSite { WindowProcedure, MessageHook, ControlClick };

std::string ThrowSiteName(const ::testing::TestParamInfo<ThrowSite>& info) {
    switch (info.param) {
        case ThrowSite::WindowProcedure:
            return "WindowProcedure";
        case ThrowSite::MessageHook:
            return "MessageHook";
        case ThrowSite::ControlClick:
            return "ControlClick";
    }
    return "Unknown";
}

class ApplicationErrorsTest : public ApplicationTest,
                              public ::testing::WithParamInterface<ThrowSite> {};

TEST_P(ApplicationErrorsTest, ErrorIsShownInABoxAndTheLoopGoesOn) {
    const ThrowSite site = GetParam();
    ui::ApplicationEvents events;
    if (site == ThrowSite::MessageHook) {
        events.onMessage = [](MSG& message, bool&) {
            if (message.message == kFirst) {
                throw ui::Error(kDiskFull);
            }
        };
    }
    ui::ListView list;
    std::vector<UINT> received;
    HWND formWindow = nullptr;
    const int exitCode = application_.Execute([&](ui::Application& application) {
        application.SetTitle(L"标题");
        auto& form = application.CreateForm<RecordingForm>();
        formWindow = form.Handle();
        form.onDestroy = [&] { received = form.received; };
        if (site == ThrowSite::WindowProcedure) {
            form.throwOn = kFirst;
        }
        if (site == ThrowSite::ControlClick) {
            list.Create(form);
            list.onClick = [] { throw ui::Error(kDiskFull); };
            // The list reports a click to its parent, which hands it back to the list.
            NMHDR click{list.Handle(), 0, static_cast<UINT>(NM_CLICK)};
            ::SendMessageW(form.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
        }
        ::PostMessageW(form.Handle(), kFirst, 0, 0);
        ::PostMessageW(form.Handle(), kSecond, 0, 0);
        ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    });

    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"错误: disk full");
    EXPECT_EQ(boxes_[0].caption, L"标题");
    EXPECT_EQ(boxes_[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(boxes_[0].owner, formWindow);
    // The message after the failing one still arrives.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), kSecond);
}

INSTANTIATE_TEST_SUITE_P(Application, ApplicationErrorsTest,
                         ::testing::Values(ThrowSite::WindowProcedure, ThrowSite::MessageHook,
                                           ThrowSite::ControlClick),
                         ThrowSiteName);

// Where an error escapes during start-up.
enum class StartUpFailure { BeforeTheForm, InOnCreate, NoMainForm };

std::string StartUpFailureName(const ::testing::TestParamInfo<StartUpFailure>& info) {
    switch (info.param) {
        case StartUpFailure::BeforeTheForm:
            return "BeforeTheForm";
        case StartUpFailure::InOnCreate:
            return "InOnCreate";
        case StartUpFailure::NoMainForm:
            return "NoMainForm";
    }
    return "Unknown";
}

class ApplicationStartUpTest : public ApplicationTest,
                               public ::testing::WithParamInterface<StartUpFailure> {};

TEST_P(ApplicationStartUpTest, ErrorIsShownAndGivesExitCodeOne) {
    const StartUpFailure failure = GetParam();
    bool destroyed = false;
    const int exitCode = application_.Execute([&](ui::Application& application) {
        application.SetTitle(L"Title");
        switch (failure) {
            case StartUpFailure::BeforeTheForm:
                throw ui::Error("Cannot create file \"x\". Access denied");
            case StartUpFailure::InOnCreate: {
                struct FailingForm : ui::Form {
                    bool* destroyed;
                    explicit FailingForm(bool* flag) : destroyed(flag) {
                        onCreate = [] {
                            throw ui::Error("Cannot create file \"x\". Access denied");
                        };
                        onDestroy = [this] { *destroyed = true; };
                    }
                };
                application.CreateForm<FailingForm>(&destroyed);
                break;
            }
            case StartUpFailure::NoMainForm:
                break;
        }
    });

    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, L"Title");
    EXPECT_EQ(boxes_[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    if (failure == StartUpFailure::NoMainForm) {
        EXPECT_EQ(boxes_[0].text, L"The application has no main form");
    } else {
        EXPECT_EQ(boxes_[0].text, L"Cannot create file \"x\". Access denied");
    }
    EXPECT_EQ(application_.MainForm(), nullptr);
    EXPECT_EQ(destroyed, failure == StartUpFailure::InOnCreate);
    EXPECT_EQ(::FindWindowW(L"UiForm", nullptr), nullptr);
    // No quit is left behind for a later loop of the thread.
    MSG quit{};
    EXPECT_FALSE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

INSTANTIATE_TEST_SUITE_P(Application, ApplicationStartUpTest,
                         ::testing::Values(StartUpFailure::BeforeTheForm,
                                           StartUpFailure::InOnCreate, StartUpFailure::NoMainForm),
                         StartUpFailureName);

TEST_F(ApplicationTest, NormalRunDestroysTheFormAndEndsWithZero) {
    bool destroyed = false;
    bool controlsStillThere = false;
    ui::Panel panel;
    const int exitCode = application_.Execute([&](ui::Application& application) {
        auto& form = application.CreateForm<RecordingForm>(
            [&](krv::test::HostForm& host) { panel.Create(host); });
        form.onDestroy = [&] {
            destroyed = true;
            controlsStillThere = panel.IsCreated();
        };
        ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    });

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(controlsStillThere);
    EXPECT_EQ(application_.MainForm(), nullptr);
    EXPECT_TRUE(boxes_.empty());
}

struct ShowCase {
    int requested;
    int expected;
};

class ApplicationShowStateTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ApplicationShowStateTest, HonoursMaximisedAndMinimisedWithoutActivationOnly) {
    EXPECT_EQ(ui::MainFormShowCommand(GetParam().requested), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Application, ApplicationShowStateTest,
                         ::testing::Values(ShowCase{SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
                                           ShowCase{SW_SHOWMINNOACTIVE, SW_SHOWMINNOACTIVE},
                                           ShowCase{SW_SHOWNORMAL, SW_SHOWNORMAL},
                                           ShowCase{SW_SHOWDEFAULT, SW_SHOWNORMAL},
                                           ShowCase{SW_SHOWMINIMIZED, SW_SHOWNORMAL},
                                           ShowCase{SW_MINIMIZE, SW_SHOWNORMAL},
                                           ShowCase{SW_HIDE, SW_SHOWNORMAL},
                                           ShowCase{SW_SHOWNOACTIVATE, SW_SHOWNORMAL}));

}  // namespace
