#include "ui/ListView.h"

#include "ui/Error.h"

#include <windowsx.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

namespace ui {

namespace {

// The items' indices in sorted order: a merge sort, so items that compare equal keep their
// order. Every step is bounded by the sizes alone, so a comparison that contradicts itself
// gives some order of all the items; one that throws leaves nothing changed.
std::vector<std::size_t> SortedOrder(std::size_t count,
                                     const std::function<bool(std::size_t, std::size_t)>& before) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<std::size_t> merged(count);
    for (std::size_t width = 1; width < count; width *= 2) {
        const std::size_t* from = order.data();
        std::size_t* to = merged.data();
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(middle + width, count);
            std::size_t left = low;
            std::size_t right = middle;
            std::size_t out = low;
            while (left < middle && right < high) {
                to[out++] = before(from[right], from[left]) ? from[right++] : from[left++];
            }
            std::copy(from + left, from + middle, to + out);
            std::copy(from + right, from + high, to + out + (middle - left));
        }
        order.swap(merged);
    }
    return order;
}

}  // namespace

void ListView::Create(Control& parent) {
    CreateNative(WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_TABSTOP,
                 WS_EX_CLIENTEDGE, parent);
    ListView_SetExtendedListViewStyle(Handle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

int ListView::AddColumn(std::wstring_view header, int width) {
    RequireWindow();
    std::wstring text(header);
    const int index = Header_GetItemCount(ListView_GetHeader(Handle()));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = text.data();
    column.cx = width;
    column.iSubItem = index;
    const int added = ListView_InsertColumn(Handle(), index, &column);
    if (added < 0) {
        throw Error("Adding a list column failed");
    }
    return added;
}

int ListView::ColumnWidth(int column) const {
    RequireWindow();
    return ListView_GetColumnWidth(Handle(), column);
}

void ListView::SetColumnWidth(int column, int width) {
    RequireWindow();
    if (!ListView_SetColumnWidth(Handle(), column, width)) {
        throw Error("Setting a list column's width failed");
    }
}

void ListView::BeginUpdate() {
    if (updateDepth_++ == 0 && IsCreated()) {
        ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
    }
}

void ListView::EndUpdate() {
    if (updateDepth_ == 0 || --updateDepth_ > 0 || !IsCreated()) {
        return;
    }
    ShowRowCount();
    ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(Handle(), nullptr, nullptr,
                   RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void ListView::ShowRowCount() {
    if (updateDepth_ > 0 || shownRows_ == rows_.size()) {
        return;
    }
    // Items only ever join at the end, so the control keeps its scroll position.
    ::SendMessageW(Handle(), LVM_SETITEMCOUNT, rows_.size(), LVSICF_NOSCROLL);
    shownRows_ = rows_.size();
}

int ListView::AddItem(std::wstring caption, std::any data) {
    RequireWindow();
    Row& row = rows_.emplace_back();
    row.texts.push_back(std::move(caption));
    row.data = std::move(data);
    ShowRowCount();
    const int item = static_cast<int>(rows_.size() - 1);
    if (onInsert) {
        onInsert(item);
    }
    return item;
}

void ListView::SetSubItemText(int item, int subItem, std::wstring text) {
    RequireWindow();
    if (item < 0 || static_cast<std::size_t>(item) >= rows_.size() || subItem < 0) {
        throw Error("Setting a list item's text failed");
    }
    std::vector<std::wstring>& texts = rows_[static_cast<std::size_t>(item)].texts;
    if (static_cast<std::size_t>(subItem) >= texts.size()) {
        texts.resize(static_cast<std::size_t>(subItem) + 1);
    }
    texts[static_cast<std::size_t>(subItem)] = std::move(text);
    if (updateDepth_ == 0 && static_cast<std::size_t>(item) < shownRows_) {
        ListView_RedrawItems(Handle(), item, item);
    }
}

const ListView::Row& ListView::RowAt(int item) const {
    RequireWindow();
    if (item < 0 || static_cast<std::size_t>(item) >= rows_.size()) {
        throw Error("No list item at index " + std::to_string(item));
    }
    return rows_[static_cast<std::size_t>(item)];
}

std::wstring_view ListView::TextAt(int item, int subItem) const {
    if (item < 0 || static_cast<std::size_t>(item) >= rows_.size() || subItem < 0) {
        return {};
    }
    const std::vector<std::wstring>& texts = rows_[static_cast<std::size_t>(item)].texts;
    return static_cast<std::size_t>(subItem) < texts.size()
               ? std::wstring_view(texts[static_cast<std::size_t>(subItem)])
               : std::wstring_view();
}

int ListView::ItemCount() const {
    RequireWindow();
    return static_cast<int>(rows_.size());
}

std::wstring ListView::Caption(int item) const {
    return SubItemText(item, 0);
}

std::wstring ListView::SubItemText(int item, int subItem) const {
    RequireWindow();
    RowAt(item);
    return std::wstring(TextAt(item, subItem));
}

bool ListView::IsSelected(int item) const {
    RequireWindow();
    return ListView_GetItemState(Handle(), item, LVIS_SELECTED) != 0;
}

void ListView::SetSelected(int item, bool selected) {
    RequireWindow();
    ListView_SetItemState(Handle(), item, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

std::optional<int> ListView::FirstSelected() const {
    RequireWindow();
    const int item = ListView_GetNextItem(Handle(), -1, LVNI_SELECTED);
    return item >= 0 ? std::optional<int>(item) : std::nullopt;
}

std::vector<int> ListView::SelectedItems() const {
    RequireWindow();
    std::vector<int> selected;
    for (int item = ListView_GetNextItem(Handle(), -1, LVNI_SELECTED); item >= 0;
         item = ListView_GetNextItem(Handle(), item, LVNI_SELECTED)) {
        selected.push_back(item);
    }
    return selected;
}

std::optional<int> ListView::FocusedItem() const {
    RequireWindow();
    const int item = ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED);
    return item >= 0 ? std::optional<int>(item) : std::nullopt;
}

void ListView::SelectAlone(int item) {
    RowAt(item);
    // Item by item: the control's own "every item" visits the whole list.
    for (const int selected : SelectedItems()) {
        if (selected != item) {
            SetSelected(selected, false);
        }
    }
    ListView_SetItemState(Handle(), item, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
}

void ListView::EnsureVisible(int item) {
    RowAt(item);
    ListView_EnsureVisible(Handle(), item, FALSE);
}

void ListView::RemoveItems(const std::function<bool(int item)>& remove) {
    RequireWindow();
    std::vector<bool> removed(rows_.size(), false);
    for (int item = ItemCount() - 1; item >= 0; --item) {
        removed[static_cast<std::size_t>(item)] = remove(item);
    }
    if (std::ranges::all_of(removed, std::identity{})) {
        Clear();
        return;
    }
    UpdateScope update(*this);
    // The control moves the selection and the focus of the items that stay as it removes
    // each item; from the end, so that the indices still to remove do not move.
    for (std::size_t item = removed.size(); item-- > 0;) {
        if (removed[item] && item < shownRows_) {
            ListView_DeleteItem(Handle(), static_cast<int>(item));
            --shownRows_;
        }
    }
    // Asked once per row, in order.
    std::size_t index = 0;
    std::erase_if(rows_, [&](const Row&) { return removed[index++]; });
}

void ListView::Clear() {
    RequireWindow();
    ListView_DeleteAllItems(Handle());
    rows_.clear();
    shownRows_ = 0;
}

void ListView::Sort(const ListCompare& compare) {
    RequireWindow();
    const std::vector<std::size_t> order =
        SortedOrder(rows_.size(), [&](std::size_t first, std::size_t second) {
            return compare(rows_[first].data, rows_[second].data) < 0;
        });
    const std::vector<int> selected = SelectedItems();
    const int focused = ListView_GetNextItem(Handle(), -1, LVNI_FOCUSED);

    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> position(rows_.size());
    for (std::size_t index = 0; index < order.size(); ++index) {
        sorted.push_back(std::move(rows_[order[index]]));
        position[order[index]] = static_cast<int>(index);
    }
    rows_ = std::move(sorted);

    // Item by item: the control's own "every item" visits the whole list.
    for (int item : selected) {
        SetSelected(item, false);
    }
    for (int item : selected) {
        SetSelected(position[static_cast<std::size_t>(item)], true);
    }
    if (focused >= 0) {
        ListView_SetItemState(Handle(), position[static_cast<std::size_t>(focused)], LVIS_FOCUSED,
                              LVIS_FOCUSED);
    }
    if (updateDepth_ == 0) {
        ::InvalidateRect(Handle(), nullptr, TRUE);
    }
}

RECT ListView::ItemRect(int item) const {
    RequireWindow();
    RECT rect{};
    if (!ListView_GetItemRect(Handle(), item, &rect, LVIR_BOUNDS)) {
        throw Error("No list item at index " + std::to_string(item));
    }
    return rect;
}

int ListView::FindItem(int start, const LVFINDINFOW& find) const {
    if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.psz == nullptr || rows_.empty()) {
        return -1;
    }
    const std::wstring_view wanted(find.psz);
    const bool partial = (find.flags & LVFI_PARTIAL) != 0;
    const std::size_t count = rows_.size();
    const std::size_t first = start < 0 ? 0 : std::min(static_cast<std::size_t>(start), count);
    for (std::size_t step = 0; step < count; ++step) {
        std::size_t item = first + step;
        if (item >= count) {
            if ((find.flags & LVFI_WRAP) == 0) {
                break;
            }
            item -= count;
        }
        const std::wstring_view caption = TextAt(static_cast<int>(item), 0);
        const std::wstring_view compared =
            partial ? caption.substr(0, std::min(caption.size(), wanted.size())) : caption;
        if (compared.size() == wanted.size() &&
            ::CompareStringOrdinal(compared.data(), static_cast<int>(compared.size()),
                                   wanted.data(), static_cast<int>(wanted.size()),
                                   TRUE) == CSTR_EQUAL) {
            return static_cast<int>(item);
        }
    }
    return -1;
}

LRESULT ListView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN && (wParam & (MK_SHIFT | MK_CONTROL)) == 0) {
        DeselectBeforePlainClick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    }
    return NativeControl::HandleMessage(message, wParam, lParam);
}

void ListView::DeselectBeforePlainClick(POINT point) {
    // A plain click on a selected item has the control deselect every other item when the
    // button is released, and an owner-data control (Wine's) does so item by item over the
    // whole list. On an item that is not selected it deselects only the selected ones. The
    // click ends alike either way: that item alone selected and focused.
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int item = ListView_SubItemHitTest(Handle(), &hit);
    if (item >= 0 && IsSelected(item)) {
        SetSelected(item, false);
    }
}

bool ListView::OnNotify(NMHDR& header, LRESULT& result) {
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
            if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
                const std::wstring_view text = TextAt(item.iItem, item.iSubItem);
                const std::size_t length =
                    std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
                std::copy_n(text.begin(), length, item.pszText);
                item.pszText[length] = L'\0';
            }
            result = 0;
            return true;
        }
        case LVN_ODFINDITEMW: {
            const auto& find = reinterpret_cast<NMLVFINDITEMW&>(header);
            result = FindItem(find.iStart, find.lvfi);
            return true;
        }
        default:
            return NativeControl::OnNotify(header, result);
    }
}

}  // namespace ui
