#include "ui/Form.h"

#include "ui/Application.h"
#include "ui/Error.h"

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

namespace ui {

void Form::CreateParams(WindowParams& params) {
    SetClassName(params, L"UiForm");
    params.caption = caption_;
    params.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (const Application* application = Application::Current()) {
        params.icon = application->Icon();
        params.smallIcon = application->SmallIcon();
    }
}

void Form::Create() {
    WindowParams params;
    CreateParams(params);
    CreateFromParams(params, nullptr);
    dpi_ = WindowDpi(Handle());
    if (clientSize_.cx > 0) {
        ApplyClientSize();
    }
    CreateControls();
    Realign();
    created_ = true;
    if (onCreate) {
        onCreate();
    }
}

void Form::Show(int showCommand) {
    RequireWindow();
    if (!shown_) {
        shown_ = true;
        if (onShow) {
            onShow();
        }
        CentreOnMonitor();
        OnSize();
    }
    ::ShowWindow(Handle(), showCommand);
    ::UpdateWindow(Handle());
}

void Form::Close() {
    if (IsCreated()) {
        ::SendMessageW(Handle(), WM_CLOSE, 0, 0);
    }
}

void Form::Destroy() {
    if (IsCreated()) {
        ::DestroyWindow(Handle());
    }
}

void Form::SetCaption(std::wstring_view caption) {
    caption_ = caption;
    if (IsCreated()) {
        ThrowLastErrorIf(!::SetWindowTextW(Handle(), caption_.c_str()), "SetWindowText");
    }
}

std::wstring Form::Caption() const {
    if (!IsCreated()) {
        return caption_;
    }
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<size_t>(
        ::GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void Form::SetClientSize(int width, int height) {
    clientSize_ = {width, height};
    if (IsCreated()) {
        ApplyClientSize();
    }
}

SIZE Form::ClientSize() const {
    if (!IsCreated()) {
        return clientSize_;
    }
    RECT client{};
    ::GetClientRect(Handle(), &client);
    return {client.right, client.bottom};
}

void Form::ApplyClientSize() {
    const RECT frame = FrameForClient(Handle(), clientSize_, dpi_);
    ::SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::CentreOnMonitor() {
    RECT window{};
    ::GetWindowRect(Handle(), &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ThrowLastErrorIf(
        !::GetMonitorInfoW(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor),
        "GetMonitorInfo");
    // The work area leaves out the task bar; on a desk of several screens it is only this one's.
    const RECT& work = monitor.rcWork;
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    ::SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - width) / 2,
                   work.top + (work.bottom - work.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DPICHANGED:
            // Both halves of wParam carry the same DPI: the monitor's, horizontal and vertical.
            OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                RememberFocus();
            }
            break;
        case WM_SETFOCUS:
            if (RestoreFocus()) {
                return 0;
            }
            break;
        default:
            break;
    }
    return Window::HandleMessage(message, wParam, lParam);
}

void Form::RememberFocus() noexcept {
    HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(Handle(), focus)) {
        focus_ = focus;
    }
}

bool Form::RestoreFocus() noexcept {
    if (focus_ == nullptr || !::IsChild(Handle(), focus_) || !::IsWindowVisible(focus_) ||
        !::IsWindowEnabled(focus_)) {
        return false;
    }
    ::SetFocus(focus_);
    return true;
}

void Form::OnDpiChanged(int dpi, const RECT& suggested) {
    const int oldDpi = std::exchange(dpi_, dpi);
    if (created_ && onDpiChanged) {
        onDpiChanged(oldDpi);
    }
    // The system's rectangle keeps the window on the monitor it was moved to.
    ::SetWindowPos(Handle(), nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Also when the size stays: the controls' extents have changed.
    OnSize();
}

namespace {

void CollectTabStops(const Control& parent, std::vector<HWND>& stops) {
    for (const Control* child : parent.Children()) {
        HWND window = child->Handle();
        if (window == nullptr || !::IsWindowVisible(window) || !::IsWindowEnabled(window)) {
            continue;
        }
        if ((::GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP) != 0) {
            stops.push_back(window);
        }
        CollectTabStops(*child, stops);
    }
}

}  // namespace

bool Form::SelectNextControl(bool forward) {
    std::vector<HWND> stops;
    CollectTabStops(*this, stops);
    if (stops.empty()) {
        return false;
    }
    HWND focus = ::GetFocus();
    const auto current = std::ranges::find_if(
        stops, [focus](HWND stop) { return stop == focus || ::IsChild(stop, focus); });
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t next = forward ? 0 : count - 1;
    if (current != stops.end()) {
        const std::ptrdiff_t at = current - stops.begin();
        next = forward ? (at + 1) % count : (at + count - 1) % count;
    }
    ::SetFocus(stops[static_cast<size_t>(next)]);
    return true;
}

bool Form::PreTranslateMessage(MSG& message) {
    const auto held = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
    switch (message.message) {
        case WM_SYSCHAR:
            // Alt+letter, once translated.
            return HandleAccessKey(
                static_cast<wchar_t>(std::towupper(static_cast<wint_t>(message.wParam))));
        case WM_KEYDOWN: {
            bool handled = false;
            if (onKeyDown) {
                onKeyDown(message.wParam, handled);
            }
            return handled || (message.wParam == VK_TAB && !held(VK_CONTROL) && !held(VK_MENU) &&
                               SelectNextControl(!held(VK_SHIFT)));
        }
        default:
            return false;
    }
}

void Form::SetFont(const FontDescription& font) {
    // The controls hold the old font until they have the new one.
    UniqueFont created = CreateFontFrom(font);
    ApplyFont(created.Get());
    ownFont_ = std::move(created);
}

void Form::OnSize() {
    Window::OnSize();
    if (created_ && onResize) {
        onResize();
    }
}

void Form::OnDestroy() {
    if (onDestroy) {
        onDestroy();
    }
    if (Application* application = Application::Current()) {
        application->FormDestroyed(*this);
    }
}

}  // namespace ui
