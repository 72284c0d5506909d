// Find Next as the system's Find dialog tells its owner: the registered FINDMSGSTRING message
// with a FINDREPLACEW in lParam. Under Wine in a locale whose code page is not 936, the real
// dialog turns Chinese typed into it into "?", so Chinese search texts reach the window this way.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>
#include <utility>

namespace krv::test {

class FindNotice {
  public:
    // flags as the dialog sets them: FR_FINDNEXT with the choices FR_DOWN and FR_MATCHCASE, or
    // FR_DIALOGTERM.
    FindNotice(HWND owner, std::wstring text, DWORD flags) : text_(std::move(text)) {
        // The dialog's buffer holds its terminating zero and room to spare.
        text_.resize(text_.size() + 16, L'\0');
        find_.lStructSize = sizeof find_;
        find_.hwndOwner = owner;
        find_.Flags = flags;
        find_.lpstrFindWhat = text_.data();
        find_.wFindWhatLen = static_cast<WORD>(text_.size());
    }
    FindNotice(const FindNotice&) = delete;
    FindNotice& operator=(const FindNotice&) = delete;

    static UINT Message() { return ::RegisterWindowMessageW(FINDMSGSTRINGW); }
    LPARAM Param() { return reinterpret_cast<LPARAM>(&find_); }
    // Sends it to the owner and returns once the owner has handled it.
    void Send() { ::SendMessageW(find_.hwndOwner, Message(), 0, Param()); }

  private:
    std::wstring text_;
    FINDREPLACEW find_{};
};

}  // namespace krv::test
