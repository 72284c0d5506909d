#include "ui/ToolBar.h"

#include "ui/Error.h"
#include "ui/Handle.h"

#include <commctrl.h>

#include <cwctype>

namespace ui {

namespace {

constexpr int kFirstCommandId = 100;
// The one lowered edge along the top, in the non-client area.
constexpr int kTopEdge = 1;

}  // namespace

wchar_t ToolButton::AccessKey() const noexcept {
    for (size_t at = 0; at + 1 < caption_.size(); ++at) {
        if (caption_[at] != L'&') {
            continue;
        }
        if (caption_[at + 1] == L'&') {
            ++at;  // "&&" shows one ampersand and marks nothing
            continue;
        }
        return static_cast<wchar_t>(std::towupper(caption_[at + 1]));
    }
    return 0;
}

void ToolButton::Click() {
    if (onClick) {
        onClick();
    }
}

void ToolBar::Create(Control& parent) {
    // The layout places the bar; the system neither sizes nor aligns it, and draws no divider.
    CreateNative(
        TOOLBARCLASSNAMEW,
        TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | WS_TABSTOP,
        0, parent);
    ::SendMessageW(Handle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(Handle(), TB_SETIMAGELIST, 0, 0);
    ::SendMessageW(Handle(), TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    padding_ = static_cast<DWORD>(::SendMessageW(Handle(), TB_GETPADDING, 0, 0));
    // Make the system ask for the frame again, now that the subclass reserves the top edge.
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ToolBar::SetButtonSize(int width, int height) {
    RequireWindow();
    buttonWidth_ = width;
    buttonHeight_ = height;
    ApplyButtonSize();
}

void ToolBar::ApplyButtonSize() {
    if (buttonWidth_ <= 0) {
        return;
    }
    // The bar works out its buttons' size from the captions as they come: the size given wins.
    // Its own padding first, as a larger font may have made up a shortfall before.
    ::SendMessageW(Handle(), TB_SETPADDING, 0, static_cast<LPARAM>(padding_));
    ::SendMessageW(Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
    ::SendMessageW(Handle(), TB_SETBUTTONWIDTH, 0, MAKELPARAM(buttonWidth_, buttonWidth_));
    for (const ToolButton& button : buttons_) {
        if (!button.IsSeparator()) {
            TBBUTTONINFOW info{};
            info.cbSize = sizeof info;
            info.dwMask = TBIF_SIZE;
            info.cx = static_cast<WORD>(buttonWidth_);
            ::SendMessageW(Handle(), TB_SETBUTTONINFOW, static_cast<WPARAM>(button.commandId_),
                           reinterpret_cast<LPARAM>(&info));
        }
    }
    FillButtonHeight();
}

void ToolBar::FillButtonHeight() {
    // Some bars (Wine's) take a text-only button's height from its caption's font and padding,
    // whatever height they are given: more padding makes up what the font leaves short.
    const auto height = static_cast<int>(
        HIWORD(static_cast<DWORD>(::SendMessageW(Handle(), TB_GETBUTTONSIZE, 0, 0))));
    if (height >= buttonHeight_) {
        return;
    }
    ::SendMessageW(Handle(), TB_SETPADDING, 0,
                   MAKELPARAM(LOWORD(padding_), HIWORD(padding_) + buttonHeight_ - height));
    ::SendMessageW(Handle(), TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
}

void ToolBar::SetIndent(int pixels) {
    RequireWindow();
    ::SendMessageW(Handle(), TB_SETINDENT, static_cast<WPARAM>(pixels), 0);
}

ToolButton& ToolBar::AddButton(std::wstring caption) {
    RequireWindow();
    ToolButton& button = buttons_.emplace_back(ToolButton::Key{}, kFirstCommandId + ButtonCount(),
                                               std::move(caption), false);
    if (!InsertButton(button, ButtonCount() - 1, 0)) {
        buttons_.pop_back();
        throw Error("Adding a tool button failed");
    }
    ApplyButtonSize();
    return button;
}

ToolButton& ToolBar::AddSeparator(int width) {
    RequireWindow();
    ToolButton& separator =
        buttons_.emplace_back(ToolButton::Key{}, kFirstCommandId + ButtonCount(), L"", true);
    if (!InsertButton(separator, ButtonCount() - 1, width)) {
        buttons_.pop_back();
        throw Error("Adding a tool button failed");
    }
    return separator;
}

bool ToolBar::InsertButton(const ToolButton& button, int index, int separatorWidth) {
    TBBUTTON added{};
    // A separator's picture index is its width.
    added.iBitmap = button.IsSeparator() ? separatorWidth : I_IMAGENONE;
    added.idCommand = button.commandId_;
    added.fsState = TBSTATE_ENABLED;
    added.fsStyle = static_cast<BYTE>(button.IsSeparator() ? BTNS_SEP : BTNS_BUTTON);
    added.iString = button.IsSeparator() ? 0 : reinterpret_cast<INT_PTR>(button.Caption().c_str());
    return ::SendMessageW(Handle(), TB_INSERTBUTTONW, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(&added)) != FALSE;
}

void ToolBar::SetSeparatorWidth(const ToolButton& separator, int width) {
    RequireWindow();
    int index = 0;
    while (index < ButtonCount() && &buttons_[static_cast<size_t>(index)] != &separator) {
        ++index;
    }
    if (index == ButtonCount() || !separator.IsSeparator()) {
        throw Error("Not a separator of this tool bar");
    }
    if (!::SendMessageW(Handle(), TB_DELETEBUTTON, static_cast<WPARAM>(index), 0) ||
        !InsertButton(separator, index, width)) {
        throw Error("Changing a separator's width failed");
    }
    if (focused_) {
        ShowChoice();
    }
}

RECT ToolBar::ButtonRect(int index) const {
    RequireWindow();
    RECT rect{};
    if (!::SendMessageW(Handle(), TB_GETITEMRECT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&rect))) {
        throw Error("No tool button at index " + std::to_string(index));
    }
    return rect;
}

bool ToolBar::HandleAccessKey(wchar_t key) {
    if (!IsCreated() || !::IsWindowVisible(Handle()) || !::IsWindowEnabled(Handle())) {
        return false;
    }
    const auto wanted = static_cast<wchar_t>(std::towupper(key));
    for (ToolButton& button : buttons_) {
        if (!button.IsSeparator() && button.AccessKey() == wanted) {
            button.Click();
            return true;
        }
    }
    return false;
}

bool ToolBar::OnCommand(WORD id, WORD) {
    for (ToolButton& button : buttons_) {
        if (button.commandId_ == id && !button.IsSeparator()) {
            button.Click();
            return true;
        }
    }
    return false;
}

bool ToolBar::OnNotify(NMHDR& header, LRESULT& result) {
    if (header.code != TBN_HOTITEMCHANGE) {
        return NativeControl::OnNotify(header, result);
    }
    // With the focus the hot button shows the keyboard's choice: the mouse cannot move it.
    const auto& change = reinterpret_cast<const NMTBHOTITEM&>(header);
    const bool toChoice = chosen_ >= 0 && (change.dwFlags & HICF_LEAVING) == 0 &&
                          change.idNew == buttons_[static_cast<size_t>(chosen_)].commandId_;
    result = focused_ && !toChoice;
    return true;
}

void ToolBar::MoveChoice(int step) {
    // Round the bar, over the separators; the first step from no choice reaches an end.
    const int count = ButtonCount();
    int index = chosen_ < 0 ? (step > 0 ? count - 1 : 0) : chosen_;
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (!buttons_[static_cast<size_t>(index)].IsSeparator()) {
            chosen_ = index;
            break;
        }
    }
    ShowChoice();
}

void ToolBar::ShowChoice() {
    ::SendMessageW(Handle(), TB_SETHOTITEM, static_cast<WPARAM>(chosen_), 0);
}

bool ToolBar::HandleKeyDown(WPARAM key, LPARAM flags) {
    switch (key) {
        case VK_LEFT:
        case VK_UP:
            MoveChoice(-1);
            return true;
        case VK_RIGHT:
        case VK_DOWN:
            MoveChoice(1);
            return true;
        case VK_RETURN:
        case VK_SPACE:
            // A key held down repeats, and one that went down elsewhere arrives as a repeat: only
            // a fresh press counts.
            if ((flags & (LPARAM{1} << 30)) == 0) {
                pressKey_ = key;
            }
            return true;
        default:
            return false;
    }
}

bool ToolBar::HandleKeyUp(WPARAM key) {
    if (key != VK_RETURN && key != VK_SPACE) {
        return false;
    }
    // The press comes with the release, as a push button's does: a held key presses once, and
    // its repeats never reach a box that the press opens.
    if (key == pressKey_) {
        pressKey_ = 0;
        if (chosen_ >= 0) {
            buttons_[static_cast<size_t>(chosen_)].Click();
        }
    }
    return true;
}

LRESULT ToolBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The bar's own keyboard handling differs between systems: the bar does it itself.
        case WM_SETFOCUS: {
            const LRESULT result = DefaultHandling(message, wParam, lParam);
            focused_ = true;
            if (chosen_ < 0) {
                MoveChoice(1);
            } else {
                ShowChoice();
            }
            return result;
        }
        case WM_KILLFOCUS:
            focused_ = false;
            pressKey_ = 0;
            ::SendMessageW(Handle(), TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
            return DefaultHandling(message, wParam, lParam);
        case WM_KEYDOWN:
            return HandleKeyDown(wParam, lParam) ? 0 : DefaultHandling(message, wParam, lParam);
        case WM_KEYUP:
            return HandleKeyUp(wParam) ? 0 : DefaultHandling(message, wParam, lParam);
        case WM_CHAR:
            // What Enter and Space type is theirs too.
            return wParam == L'\r' || wParam == L' ' ? 0 : DefaultHandling(message, wParam, lParam);
        case WM_NCCALCSIZE: {
            const LRESULT result = DefaultHandling(message, wParam, lParam);
            RECT& client = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                  : *reinterpret_cast<RECT*>(lParam);
            client.top += kTopEdge;
            return result;
        }
        case WM_NCPAINT: {
            const LRESULT result = DefaultHandling(message, wParam, lParam);
            RECT window{};
            ::GetWindowRect(Handle(), &window);
            WindowDC frame(Handle(), true);
            RECT edge{0, 0, window.right - window.left, kTopEdge};
            ::FillRect(frame.Get(), &edge, ::GetSysColorBrush(COLOR_BTNSHADOW));
            return result;
        }
        case WM_ERASEBKGND: {
            // Opaque: the face colour, never the parent's background showing through.
            RECT client{};
            ::GetClientRect(Handle(), &client);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        default:
            return DefaultHandling(message, wParam, lParam);
    }
}

}  // namespace ui
