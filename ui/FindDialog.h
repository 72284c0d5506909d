// The system's own Find dialog, the common dialog that Notepad uses: modeless, owned by a
// window, with "Match case" and the Up/Down direction ("Whole word" hidden). The object owns
// the dialog and the FINDREPLACEW that the dialog works on for their whole life: the dialog
// goes when the object goes, and the object knows when the dialog has gone, whether by Cancel,
// Esc or its owner's end. While the dialog is open, the application's loop hands it its
// messages.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <array>
#include <functional>
#include <string>

namespace ui {

// What Find Next asks for.
struct FindRequest {
    std::wstring text;
    bool down;
    bool matchCase;
};

class FindDialog {
  public:
    FindDialog();
    FindDialog(const FindDialog&) = delete;
    FindDialog& operator=(const FindDialog&) = delete;
    ~FindDialog();

    // The message (FINDMSGSTRINGW) that the dialog sends its owner, its FINDREPLACEW in lParam.
    static UINT NotificationMessage();

    // Raised when the owner is told of Find Next.
    std::function<void(const FindRequest& request)> onFind;

    // Opens the dialog over owner with the text and choices of the last Find Next; an open
    // dialog is activated instead.
    void Open(HWND owner);
    bool IsOpen() const noexcept { return dialog_ != nullptr; }
    HWND Handle() const noexcept { return dialog_; }

    // The last Find Next's text (empty before the first) and its choice of case.
    std::wstring Text() const;
    bool MatchCase() const noexcept { return (find_.Flags & FR_MATCHCASE) != 0; }

    // To be offered every message of the owner's window: takes the dialog's notification and
    // returns true. The request is read from the FINDREPLACEW that the message carries, which
    // need not be this object's own.
    bool HandleOwnerMessage(UINT message, LPARAM lParam);

  private:
    static UINT_PTR CALLBACK Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog is being destroyed.
    void Forget() noexcept;

    std::array<wchar_t, 256> text_{};
    FINDREPLACEW find_{};
    HWND dialog_ = nullptr;
};

}  // namespace ui
