// A top-level window: the base of the program's forms. Settings made before Create() are kept
// and applied when the window is made.
#pragma once

#include "ui/Dpi.h"
#include "ui/Font.h"
#include "ui/Window.h"

#include <functional>
#include <string>
#include <string_view>

namespace ui {

class Form : public Window {
  public:
    // A form object that is deleted while its window exists takes the window with it without
    // onDestroy, since its derived parts are gone by then: Close or Destroy it first.
    Form() = default;

    // Makes the window: CreateParams, CreateControls, the first layout, then onCreate.
    // Runs once; Application::CreateForm calls it.
    void Create();

    // Shows the window with a ShowWindow command. The first time, onShow runs first and the
    // window is centred on the work area of the monitor it opens on (also when it opens
    // maximised: that is where it comes back to), and only then does it become visible.
    void Show(int showCommand = SW_SHOWNORMAL);
    // Asks the window to close, as its close box does (WM_CLOSE).
    void Close();
    // Destroys the window now; onDestroy runs while the form's controls still exist.
    void Destroy();

    void SetCaption(std::wstring_view caption);
    std::wstring Caption() const;

    // Size of the client area in pixels; the window's frame is added to it.
    void SetClientSize(int width, int height);
    SIZE ClientSize() const;

    // The font of the form, inherited by every control, also those created later.
    void SetFont(const FontDescription& font);

    // The DPI that the window is drawn at (ui/Dpi.h); known once the window exists.
    int Dpi() const noexcept { return dpi_; }

    // The form's keys, wherever the focus is on it: onKeyDown sees every key pressed first, then
    // Alt and a letter press the control that carries the letter as its access key, and Tab and
    // Shift+Tab move the focus.
    bool PreTranslateMessage(MSG& message) override;

    std::function<void()> onCreate;
    std::function<void()> onShow;
    // After the aligned controls have been laid out for the new size. Not raised before
    // onCreate has run.
    std::function<void()> onResize;
    std::function<void()> onDestroy;
    // A key pressed while the focus is on the form, before the control with the focus sees it
    // (a virtual-key code; GetKeyState tells the modifiers). Setting handled keeps it from the
    // control.
    std::function<void(WPARAM key, bool& handled)> onKeyDown;
    // The window has moved to a monitor of another DPI: the form lays its figures out again at
    // Dpi(), being told the DPI it was laid out at. The window then takes the place that the
    // system suggests, and the aligned controls are laid out and onResize raised.
    std::function<void(int oldDpi)> onDpiChanged;

  protected:
    // Fills in the creation parameters of a main window: a sizeable top-level window with
    // caption, system menu, minimise and maximise boxes, the button-face background and the
    // application's icon. A derived form may change them (its window class name, say) after
    // calling this.
    virtual void CreateParams(WindowParams& params);

    // Creates the form's controls; runs once the form's window exists, before onCreate.
    virtual void CreateControls() {}

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize() override;
    void OnDestroy() override;

  private:
    void OnDpiChanged(int dpi, const RECT& suggested);
    // A form that another window of the program (a dialog, a box) has taken the front from gives
    // the focus back to the control that had it when the form comes to the front again, as a
    // dialog box does; the system would leave it on the form itself.
    void RememberFocus() noexcept;
    // False when no control of the form is remembered that can take the focus.
    bool RestoreFocus() noexcept;
    void ApplyClientSize();
    void CentreOnMonitor();
    // Moves the focus to the next control that takes it with Tab (a visible, enabled tab stop),
    // in creation order through the panels, round from the last to the first; backward for
    // Shift+Tab. False when no control takes the focus.
    bool SelectNextControl(bool forward);

    std::wstring caption_;
    SIZE clientSize_{};
    UniqueFont ownFont_;
    int dpi_ = kDesignDpi;
    HWND focus_ = nullptr;
    bool created_ = false;
    bool shown_ = false;
};

}  // namespace ui
