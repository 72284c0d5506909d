#include "ui/FindDialog.h"

#include "UiTestSupport.h"
#include "tests/support/FindNotice.h"
#include "tests/support/Input.h"
#include "tests/support/MessageLoop.h"
#include "ui/Application.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The owner of the dialog, shown and in front, with the dialog's notifications routed to it as
// the program's form routes them.
class FindDialogTest : public ::testing::Test {
  protected:
    FindDialogTest() {
        owner_.Create();
        owner_.Show();
        krv::test::BringToFront(owner_.Handle());
        dialog_.onFind = [this](const ui::FindRequest& request) { requests_.push_back(request); };
    }

    // Tells the owner as the dialog does, with a FINDREPLACEW of the test's.
    bool Notify(const std::wstring& text, DWORD flags) {
        krv::test::FindNotice notice(owner_.Handle(), text, flags);
        return dialog_.HandleOwnerMessage(krv::test::FindNotice::Message(), notice.Param());
    }

    bool IsChecked(int id) const {
        return ::IsDlgButtonChecked(dialog_.Handle(), id) == BST_CHECKED;
    }

    std::wstring EditText() const {
        wchar_t text[80] = {};
        ::GetDlgItemTextW(dialog_.Handle(), edt1, text, 80);
        return text;
    }

    ui::Application application_;
    krv::test::HostForm owner_;
    ui::FindDialog dialog_;
    std::vector<ui::FindRequest> requests_;
};

TEST_F(FindDialogTest, OpensModelessOverItsOwnerWithoutTheWholeWordBox) {
    dialog_.Open(owner_.Handle());

    ASSERT_TRUE(dialog_.IsOpen());
    const HWND dialog = dialog_.Handle();
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), owner_.Handle());
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, chx1))) << "Whole word shows";
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, chx2))) << "Match case is hidden";
    // Down is where Notepad's dialog starts.
    EXPECT_TRUE(IsChecked(rad2));
    EXPECT_TRUE(::IsWindowEnabled(owner_.Handle())) << "the dialog is modal";

    // A second opening keeps the one dialog.
    dialog_.Open(owner_.Handle());
    EXPECT_EQ(dialog_.Handle(), dialog);
}

TEST_F(FindDialogTest, EscInTheDialogClosesItThroughTheApplicationsLoop) {
    dialog_.Open(owner_.Handle());
    const HWND dialog = dialog_.Handle();
    ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] {
        return ::GetForegroundWindow() == dialog && ::IsChild(dialog, ::GetFocus());
    }));

    krv::test::PressKey(VK_ESCAPE);

    EXPECT_TRUE(krv::test::ProcessUntil(application_, [&] { return !::IsWindow(dialog); }));
    EXPECT_FALSE(dialog_.IsOpen());
    EXPECT_EQ(dialog_.Handle(), nullptr);
    EXPECT_TRUE(requests_.empty());
}

struct NotifyCase {
    const char* name;
    DWORD flags;
    std::optional<ui::FindRequest> raised;
};

void PrintTo(const NotifyCase& c, std::ostream* out) {
    *out << c.name;
}

class FindDialogNotifyTest : public FindDialogTest,
                             public ::testing::WithParamInterface<NotifyCase> {};

// Find Next raises the request with the dialog's choices; the dialog's end raises nothing.
TEST_P(FindDialogNotifyTest, RaisesFindNextWithItsChoices) {
    EXPECT_TRUE(Notify(L"Sasser.B", GetParam().flags));

    if (!GetParam().raised) {
        EXPECT_TRUE(requests_.empty());
        EXPECT_EQ(dialog_.Text(), L"");
        return;
    }
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].text, GetParam().raised->text);
    EXPECT_EQ(requests_[0].down, GetParam().raised->down);
    EXPECT_EQ(requests_[0].matchCase, GetParam().raised->matchCase);
    // Kept for the next opening, which shows them.
    EXPECT_EQ(dialog_.Text(), GetParam().raised->text);
    EXPECT_EQ(dialog_.MatchCase(), GetParam().raised->matchCase);
    dialog_.Open(owner_.Handle());
    EXPECT_EQ(EditText(), GetParam().raised->text);
    EXPECT_EQ(IsChecked(chx2), GetParam().raised->matchCase);
    EXPECT_EQ(IsChecked(rad2), GetParam().raised->down);
    EXPECT_EQ(IsChecked(rad1), !GetParam().raised->down);
}

INSTANTIATE_TEST_SUITE_P(
    FindDialog, FindDialogNotifyTest,
    ::testing::Values(NotifyCase{"Down", FR_FINDNEXT | FR_DOWN,
                                 ui::FindRequest{L"Sasser.B", true, false}},
                      NotifyCase{"Up", FR_FINDNEXT, ui::FindRequest{L"Sasser.B", false, false}},
                      NotifyCase{"MatchCaseDown", FR_FINDNEXT | FR_DOWN | FR_MATCHCASE,
                                 ui::FindRequest{L"Sasser.B", true, true}},
                      NotifyCase{"DialogTerm", FR_DIALOGTERM | FR_DOWN, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindDialogTest, OtherMessagesOfTheOwnerAreLeftAlone) {
    EXPECT_FALSE(dialog_.HandleOwnerMessage(WM_COMMAND, 0));
    EXPECT_FALSE(dialog_.HandleOwnerMessage(WM_USER, 1));
    EXPECT_TRUE(requests_.empty());
}

TEST_F(FindDialogTest, TheOwnersEndTakesTheDialogAndTheObjectForgetsIt) {
    dialog_.Open(owner_.Handle());
    const HWND dialog = dialog_.Handle();

    owner_.Destroy();

    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(dialog_.IsOpen());
    EXPECT_EQ(dialog_.Handle(), nullptr);
}

TEST_F(FindDialogTest, TheObjectsEndTakesTheDialog) {
    HWND dialog = nullptr;
    {
        ui::FindDialog scoped;
        scoped.Open(owner_.Handle());
        dialog = scoped.Handle();
        ASSERT_TRUE(::IsWindow(dialog));
    }
    EXPECT_FALSE(::IsWindow(dialog));
}

}  // namespace
