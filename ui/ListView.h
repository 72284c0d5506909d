// A report-style list view: columns with headers, grid lines, whole-row selection, several
// items selectable, read-only captions, and a selection that stays visible without the focus.
// Each item may carry a value of the program's (a file name, say) for as long as the item
// lives.
//
// The list holds its items itself and the control asks for the texts of the rows it draws
// (an owner-data list view): filling the list costs no message per item, however many there
// are. Selection and focus are the control's, as in any list view, and the control answers
// every list view message for reading texts and states from outside the process.
#pragma once

#include "ui/NativeControl.h"

#include <commctrl.h>

#include <any>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Compares two items by the values they carry. Negative: first goes before second; positive:
// after it; zero: either way.
using ListCompare = std::function<int(const std::any& first, const std::any& second)>;

class ListView : public NativeControl {
  public:
    ListView() = default;

    // Raised as each item joins the list, with its caption and data in place.
    std::function<void(int item)> onInsert;

    // Every method below needs the window: Create first.
    void Create(Control& parent);

    int AddColumn(std::wstring_view header, int width);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    // Drawing is suspended from the first BeginUpdate to the matching EndUpdate, and the list
    // is drawn again once at the end. Items added meanwhile reach the control all at once then.
    void BeginUpdate();
    void EndUpdate();
    // BeginUpdate for a scope: drawing resumes also when the scope is left by an exception.
    class UpdateScope {
      public:
        explicit UpdateScope(ListView& list) : list_(list) { list_.BeginUpdate(); }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;
        ~UpdateScope() { list_.EndUpdate(); }

      private:
        ListView& list_;
    };

    // Adds an item at the end, carrying data for as long as it lives; returns its index.
    int AddItem(std::wstring caption, std::any data = {});
    void SetSubItemText(int item, int subItem, std::wstring text);

    int ItemCount() const;
    std::wstring Caption(int item) const;
    std::wstring SubItemText(int item, int subItem) const;
    // The item's value; null when none of that type was attached.
    template <typename T>
    const T* ItemData(int item) const {
        return std::any_cast<T>(&RowAt(item).data);
    }

    bool IsSelected(int item) const;
    void SetSelected(int item, bool selected);
    // The selected item with the lowest index.
    std::optional<int> FirstSelected() const;
    // Every selected item, lowest index first.
    std::vector<int> SelectedItems() const;
    // The item with the focus rectangle, or nothing.
    std::optional<int> FocusedItem() const;
    // Selects the item alone and gives it the focus rectangle, as a plain click does.
    void SelectAlone(int item);
    // Scrolls the list, if need be, until the item shows whole.
    void EnsureVisible(int item);

    // Removes, drawing suspended, every item for whose index remove holds; it is asked once
    // per item, from the last to the first, so the index is the one before any removal. The
    // items that stay keep their selection.
    void RemoveItems(const std::function<bool(int item)>& remove);
    // Removes every item.
    void Clear();

    // Sorts all items by the values they carry. Items that compare equal keep their order, and
    // the selection and the focus stay with their items.
    void Sort(const ListCompare& compare);

    // The item's bounds in client coordinates.
    RECT ItemRect(int item) const;

    bool OnNotify(NMHDR& header, LRESULT& result) override;

  protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    struct Row {
        // The caption, then the sub-items' texts.
        std::vector<std::wstring> texts;
        std::any data;
    };

    const Row& RowAt(int item) const;
    // The text the control asks for; empty for a row or sub-item that has none.
    std::wstring_view TextAt(int item, int subItem) const;
    // The control's answer to a keyboard search: the first item from start on whose caption is
    // (or begins with) the text typed, or -1.
    int FindItem(int start, const LVFINDINFOW& find) const;
    // Tells the control how many items there are, unless drawing is suspended.
    void ShowRowCount();
    // Before a plain click (no Shift, no Ctrl) at point: lets go of the item there, if selected.
    void DeselectBeforePlainClick(POINT point);

    std::vector<Row> rows_;
    // How many items the control has been told of.
    std::size_t shownRows_ = 0;
    int updateDepth_ = 0;
};

}  // namespace ui
