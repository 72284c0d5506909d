#include "ui/NativeControl.h"

#include "ui/Application.h"
#include "ui/Error.h"

#include <commctrl.h>

#include <exception>

namespace ui {

namespace {

constexpr UINT_PTR kSubclassId = 1;
// Posted by a control to itself; the control classes use only WM_USER numbers.
constexpr UINT kDeferredEvent = WM_APP + 0x101;

void InitialiseCommonControls() {
    static const bool initialised = [] {
        INITCOMMONCONTROLSEX classes{sizeof classes,
                                     ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        return ::InitCommonControlsEx(&classes) != FALSE;
    }();
    if (!initialised) {
        throw Error("InitCommonControlsEx failed");
    }
}

}  // namespace

NativeControl::~NativeControl() {
    if (HWND window = Handle()) {
        ::RemoveWindowSubclass(window, SubclassProc, kSubclassId);
    }
}

void NativeControl::RequireCreatable(const Control& parent) const {
    if (IsCreated()) {
        throw Error("The control exists already");
    }
    if (!parent.IsCreated()) {
        throw Error("The parent of a control must exist first");
    }
}

void NativeControl::CreateNative(const wchar_t* className, DWORD style, DWORD exStyle,
                                 Control& parent) {
    RequireCreatable(parent);
    InitialiseCommonControls();
    const Bounds bounds = GetBounds();
    HWND window = ::CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style,
                                    bounds.left, bounds.top, bounds.width, bounds.height,
                                    parent.Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ThrowLastErrorIf(window == nullptr, "CreateWindowEx");
    try {
        AttachNative(window, parent);
    } catch (...) {
        ::DestroyWindow(window);
        throw;
    }
}

void NativeControl::AttachNative(HWND window, Control& parent) {
    if (!::SetWindowSubclass(window, SubclassProc, kSubclassId,
                             reinterpret_cast<DWORD_PTR>(this))) {
        throw Error("SetWindowSubclass failed");
    }
    Attach(window, &parent);
}

void NativeControl::DetachNative() noexcept {
    if (HWND window = Handle()) {
        ::RemoveWindowSubclass(window, SubclassProc, kSubclassId);
        Detach();
    }
}

LRESULT CALLBACK NativeControl::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<NativeControl*>(data);
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, SubclassProc, kSubclassId);
        self->Detach();
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    try {
        if (message == kDeferredEvent) {
            self->RaiseDeferred(static_cast<Deferred>(wParam));
            return 0;
        }
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        ReportException(std::current_exception());
        return 0;
    }
}

LRESULT NativeControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT NativeControl::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefSubclassProc(Handle(), message, wParam, lParam);
}

bool NativeControl::OnNotify(NMHDR& header, LRESULT& result) {
    if (header.code == NM_CLICK && onClick) {
        Defer(Deferred::Click);
    } else if (header.code == NM_RETURN && onReturn) {
        Defer(Deferred::Return);
        // Handled: a tree view would otherwise beep.
        result = TRUE;
        return true;
    }
    return false;
}

void NativeControl::Defer(Deferred event) {
    ThrowLastErrorIf(!::PostMessageW(Handle(), kDeferredEvent, static_cast<WPARAM>(event), 0),
                     "PostMessage");
}

void NativeControl::RaiseDeferred(Deferred event) {
    const std::function<void()>& handler = event == Deferred::Click ? onClick : onReturn;
    if (handler) {
        handler();
    }
}

std::wstring NativeControl::ReadText(
    const std::function<std::size_t(std::span<wchar_t> buffer)>& read) {
    std::wstring text(256, L'\0');
    for (;;) {
        const std::size_t length = read(text);
        // A text that filled the whole buffer may have been cut short.
        if (length + 1 < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

}  // namespace ui
