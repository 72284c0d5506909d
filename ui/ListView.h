// A report-style list view: columns with headers, grid lines, whole-row selection, several
// items selectable, read-only captions, and a selection that stays visible without the focus.
// Each item may carry a value of the program's (a file name, say) for as long as the item
// lives.
#pragma once

#include "ui/NativeControl.h"

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui {

// Compares two items by the values they carry. Negative: first goes before second; positive:
// after it; zero: either way.
using ListCompare = std::function<int(const std::any& first, const std::any& second)>;

class ListView : public NativeControl {
  public:
    ListView() = default;

    // Every method below needs the window: Create first.
    void Create(Control& parent);

    int AddColumn(std::wstring_view header, int width);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    // Drawing is suspended from the first BeginUpdate to the matching EndUpdate, and the list
    // is drawn again once at the end.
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
    int AddItem(std::wstring_view caption, std::any data = {});
    void SetSubItemText(int item, int subItem, std::wstring_view text);

    int ItemCount() const;
    std::wstring Caption(int item) const;
    std::wstring SubItemText(int item, int subItem) const;
    // The item's value; null when none of that type was attached.
    template <typename T>
    const T* ItemData(int item) const {
        return std::any_cast<T>(&Data(item));
    }

    bool IsSelected(int item) const;
    void SetSelected(int item, bool selected);
    // The selected item with the lowest index.
    std::optional<int> FirstSelected() const;

    // Removes, drawing suspended, every item for whose index remove holds; it is asked once
    // per item, from the last to the first, so the index is the one before any removal.
    void RemoveItems(const std::function<bool(int item)>& remove);
    // Removes every item.
    void Clear();

    // Sorts all items in the control, which hands compare the values of two items at a time.
    void Sort(const ListCompare& compare);

    // The item's bounds in client coordinates.
    RECT ItemRect(int item) const;

    bool OnNotify(NMHDR& header, LRESULT& result) override;

  private:
    LPARAM ItemKey(int item) const;
    const std::any& Data(int item) const;

    std::unordered_map<LPARAM, std::any> data_;
    LPARAM nextKey_ = 1;
    int updateDepth_ = 0;
};

}  // namespace ui
