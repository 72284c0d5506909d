#include "ui/FindDialog.h"

#include "ui/Application.h"
#include "ui/Error.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace ui {

namespace {

// Where the dialog keeps the object that owns it, from its first message to its end.
constexpr wchar_t kOwnerProperty[] = L"ui.FindDialog";

// Find Next's choices, which the dialog shows again when it is opened anew.
constexpr DWORD kChoices = FR_DOWN | FR_MATCHCASE;

}  // namespace

FindDialog::FindDialog() {
    find_.lStructSize = sizeof find_;
    find_.lpstrFindWhat = text_.data();
    find_.wFindWhatLen = static_cast<WORD>(text_.size());
    // Down, as Notepad's dialog starts.
    find_.Flags = FR_DOWN;
}

FindDialog::~FindDialog() {
    if (dialog_ != nullptr) {
        ::DestroyWindow(dialog_);
    }
}

UINT FindDialog::NotificationMessage() {
    static const UINT message = ::RegisterWindowMessageW(FINDMSGSTRINGW);
    return message;
}

void FindDialog::Open(HWND owner) {
    if (dialog_ != nullptr) {
        ::SetActiveWindow(dialog_);
        return;
    }
    find_.hwndOwner = owner;
    find_.Flags = (find_.Flags & kChoices) | FR_HIDEWHOLEWORD | FR_ENABLEHOOK;
    find_.lpfnHook = &FindDialog::Hook;
    find_.lCustData = reinterpret_cast<LPARAM>(this);
    HWND dialog = ::FindTextW(&find_);
    if (dialog == nullptr) {
        throw Error("FindText failed with error " + std::to_string(::CommDlgExtendedError()));
    }
    dialog_ = dialog;
    if (Application* application = Application::Current()) {
        application->AddModelessDialog(dialog_);
    }
}

std::wstring FindDialog::Text() const {
    return {text_.data(), ::wcsnlen(text_.data(), text_.size())};
}

bool FindDialog::HandleOwnerMessage(UINT message, LPARAM lParam) {
    if (message != NotificationMessage() || lParam == 0) {
        return false;
    }
    const auto& find = *reinterpret_cast<const FINDREPLACEW*>(lParam);
    // Anything else is the dialog's end (FR_DIALOGTERM), which the dialog's own end handles.
    if ((find.Flags & FR_FINDNEXT) == 0 || find.lpstrFindWhat == nullptr) {
        return true;
    }
    FindRequest request{{find.lpstrFindWhat, ::wcsnlen(find.lpstrFindWhat, find.wFindWhatLen)},
                        (find.Flags & FR_DOWN) != 0,
                        (find.Flags & FR_MATCHCASE) != 0};
    // Kept for F3 and for the dialog's next opening, also when another FINDREPLACEW brought it.
    if (&find != &find_) {
        const std::size_t kept = std::min(request.text.size(), text_.size() - 1);
        std::copy_n(request.text.begin(), kept, text_.begin());
        text_[kept] = L'\0';
    }
    find_.Flags = (find_.Flags & ~kChoices) | (find.Flags & kChoices);
    if (onFind) {
        onFind(request);
    }
    return true;
}

UINT_PTR CALLBACK FindDialog::Hook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto& find = *reinterpret_cast<const FINDREPLACEW*>(lParam);
            ::SetPropW(dialog, kOwnerProperty, reinterpret_cast<HANDLE>(find.lCustData));
            // The dialog sets the focus and shows itself.
            return TRUE;
        }
        case WM_DESTROY:
            if (auto* self = static_cast<FindDialog*>(::RemovePropW(dialog, kOwnerProperty))) {
                self->Forget();
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void FindDialog::Forget() noexcept {
    if (Application* application = Application::Current()) {
        application->RemoveModelessDialog(dialog_);
    }
    dialog_ = nullptr;
}

}  // namespace ui
