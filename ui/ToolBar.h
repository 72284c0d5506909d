// A flat tool bar of text-only buttons with captions beside (list style), opaque in the
// button face colour, with a single lowered edge along its top. A caption's "&" marks its
// access key: Alt and that letter press the button wherever the focus is in the window. The
// bar is a tab stop: with the focus, the arrow keys choose a button, drawn hot, and Enter or
// Space presses it as the key comes up. The choice is the bar's own: the mouse passing over the
// bar or leaving it neither moves nor clears it, and the bar keeps it while the focus is away.
#pragma once

#include "ui/NativeControl.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace ui {

class ToolButton {
    struct Key {
        explicit Key() = default;
    };

  public:
    // Made by ToolBar only (the key is private to it).
    ToolButton(Key, int commandId, std::wstring caption, bool separator)
        : commandId_(commandId), caption_(std::move(caption)), separator_(separator) {}
    ToolButton(const ToolButton&) = delete;
    ToolButton& operator=(const ToolButton&) = delete;

    const std::wstring& Caption() const noexcept { return caption_; }
    bool IsSeparator() const noexcept { return separator_; }
    // The upper-case letter after "&" in the caption, or 0.
    wchar_t AccessKey() const noexcept;

    // Raises onClick as a click on the button does.
    void Click();

    std::function<void()> onClick;

  private:
    friend class ToolBar;

    int commandId_;
    std::wstring caption_;
    bool separator_;
};

class ToolBar : public NativeControl {
  public:
    ToolBar() = default;

    // Every method below needs the window: Create first.
    void Create(Control& parent);

    // Size of every button in pixels.
    void SetButtonSize(int width, int height);
    // Distance of the first button from the left edge.
    void SetIndent(int pixels);

    // Adds a button at the right end. The reference stays valid as long as the tool bar.
    ToolButton& AddButton(std::wstring caption);
    ToolButton& AddSeparator(int width);
    // A separator's width can only be given as it is inserted: it is put back with the new one.
    void SetSeparatorWidth(const ToolButton& separator, int width);

    int ButtonCount() const noexcept { return static_cast<int>(buttons_.size()); }
    // The button's bounds in client coordinates.
    RECT ButtonRect(int index) const;

    bool OnCommand(WORD id, WORD code) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

  protected:
    bool HandleAccessKey(wchar_t key) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    // Inserts the button at index in the bar (TB_INSERTBUTTON); false when the bar refused.
    bool InsertButton(const ToolButton& button, int index, int separatorWidth);
    void ApplyButtonSize();
    void FillButtonHeight();
    // Chooses the next button in that direction (1 or -1) and shows it hot.
    void MoveChoice(int step);
    void ShowChoice();
    // True when the key is the bar's to handle.
    bool HandleKeyDown(WPARAM key, LPARAM flags);
    bool HandleKeyUp(WPARAM key);

    std::deque<ToolButton> buttons_;
    int buttonWidth_ = 0;
    int buttonHeight_ = 0;
    // The bar's own padding around a caption (TB_GETPADDING), before any height was made up.
    DWORD padding_ = 0;
    // The keyboard's button: the index of a button that is no separator, or -1 before the bar
    // first had the focus.
    int chosen_ = -1;
    bool focused_ = false;
    // Enter or Space when it went down in the bar: its release presses the chosen button.
    WPARAM pressKey_ = 0;
};

}  // namespace ui
