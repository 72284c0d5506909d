// A system control (tree view, list view, tool bar, web browser) wrapped by the framework. The
// control is subclassed, so that messages it posts to itself and messages of its own come to
// the object's HandleMessage; exceptions that escape there are reported like those of a Window.
#pragma once

#include "ui/Control.h"

#include <functional>
#include <span>
#include <string>

namespace ui {

class NativeControl : public Control {
  public:
    ~NativeControl() override;

    // A click with the left button, raised once the control has acted on it: native controls
    // report a click (NM_CLICK) before they move their selection, and a click handler must see
    // the selection that the click made, so the click is raised later, from the message loop.
    std::function<void()> onClick;
    // The Enter key, pressed while the control has the focus; raised later, as a click is.
    std::function<void()> onReturn;

    bool OnNotify(NMHDR& header, LRESULT& result) override;

  protected:
    NativeControl() = default;

    // Throws ui::Error when the control exists already or parent does not exist yet.
    void RequireCreatable(const Control& parent) const;
    // Creates a child window of the system class, visible, as the next child of parent.
    void CreateNative(const wchar_t* className, DWORD style, DWORD exStyle, Control& parent);
    // Wraps a child window of parent that a system control has made itself.
    void AttachNative(HWND window, Control& parent);
    // Lets go of the window without destroying it, for a control that destroys its own.
    void DetachNative() noexcept;

    // Every message of the control; the default passes it on to the control itself.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

    // Reads a text of unknown length: read fills the buffer it is given and returns the length
    // of the text in it. The buffer grows until the text fits whole.
    static std::wstring ReadText(const std::function<std::size_t(std::span<wchar_t> buffer)>& read);

  private:
    enum class Deferred : WPARAM { Click, Return };

    void Defer(Deferred event);
    void RaiseDeferred(Deferred event);

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
};

}  // namespace ui
