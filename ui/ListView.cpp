#include "ui/ListView.h"

#include "ui/Error.h"

#include <commctrl.h>

#include <exception>
#include <string>
#include <utility>

namespace ui {

namespace {

// The value of an item that carries none.
const std::any kNoValue;

// What the control's sort hands back to each comparison.
struct SortContext {
    const std::unordered_map<LPARAM, std::any>& data;
    const ListCompare& compare;
    std::exception_ptr error;
};

int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM context) noexcept {
    auto& sort = *reinterpret_cast<SortContext*>(context);
    if (sort.error) {
        return 0;
    }
    const auto a = sort.data.find(first);
    const auto b = sort.data.find(second);
    try {
        return sort.compare(a != sort.data.end() ? a->second : kNoValue,
                            b != sort.data.end() ? b->second : kNoValue);
    } catch (...) {
        // No exception may cross the control; the sort raises it once the control is done.
        sort.error = std::current_exception();
        return 0;
    }
}

}  // namespace

void ListView::Create(Control& parent) {
    CreateNative(WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE,
                 parent);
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
    ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(Handle(), nullptr, nullptr,
                   RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

int ListView::AddItem(std::wstring_view caption, std::any data) {
    RequireWindow();
    std::wstring text(caption);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = ListView_GetItemCount(Handle());
    item.pszText = text.data();
    // Every item carries a key of its own: its data is kept here under that key, and it stays
    // with the item whatever the order of the list.
    item.lParam = nextKey_++;
    const int index = ListView_InsertItem(Handle(), &item);
    if (index < 0) {
        throw Error("Adding a list item failed");
    }
    if (data.has_value()) {
        data_.emplace(item.lParam, std::move(data));
    }
    return index;
}

void ListView::SetSubItemText(int item, int subItem, std::wstring_view text) {
    RequireWindow();
    std::wstring buffer(text);
    LVITEMW change{};
    change.iSubItem = subItem;
    change.pszText = buffer.data();
    if (!::SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&change))) {
        throw Error("Setting a list item's text failed");
    }
}

LPARAM ListView::ItemKey(int item) const {
    RequireWindow();
    LVITEMW read{};
    read.mask = LVIF_PARAM;
    read.iItem = item;
    if (item < 0 || !ListView_GetItem(Handle(), &read)) {
        throw Error("No list item at index " + std::to_string(item));
    }
    return read.lParam;
}

int ListView::ItemCount() const {
    RequireWindow();
    return ListView_GetItemCount(Handle());
}

std::wstring ListView::Caption(int item) const {
    return SubItemText(item, 0);
}

std::wstring ListView::SubItemText(int item, int subItem) const {
    RequireWindow();
    if (item < 0 || item >= ItemCount()) {
        throw Error("No list item at index " + std::to_string(item));
    }
    return ReadText([this, item, subItem](std::span<wchar_t> buffer) {
        LVITEMW read{};
        read.iSubItem = subItem;
        read.pszText = buffer.data();
        read.cchTextMax = static_cast<int>(buffer.size());
        return static_cast<std::size_t>(::SendMessageW(Handle(), LVM_GETITEMTEXTW,
                                                       static_cast<WPARAM>(item),
                                                       reinterpret_cast<LPARAM>(&read)));
    });
}

const std::any& ListView::Data(int item) const {
    const auto found = data_.find(ItemKey(item));
    return found != data_.end() ? found->second : kNoValue;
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

void ListView::RemoveItems(const std::function<bool(int item)>& remove) {
    RequireWindow();
    UpdateScope update(*this);
    // From the end, so that the indices still to visit do not move.
    for (int item = ItemCount() - 1; item >= 0; --item) {
        if (remove(item)) {
            ListView_DeleteItem(Handle(), item);
        }
    }
}

void ListView::Clear() {
    RequireWindow();
    ListView_DeleteAllItems(Handle());
    data_.clear();
}

void ListView::Sort(const ListCompare& compare) {
    RequireWindow();
    // Each comparison reads the two values the items carry; nothing is rebuilt per call.
    SortContext context{data_, compare, nullptr};
    const bool sorted =
        ListView_SortItems(Handle(), CompareItems, reinterpret_cast<LPARAM>(&context));
    if (context.error) {
        std::rethrow_exception(context.error);
    }
    if (!sorted) {
        throw Error("Sorting the list failed");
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

bool ListView::OnNotify(NMHDR& header, LRESULT& result) {
    switch (header.code) {
        case LVN_DELETEITEM:
            data_.erase(reinterpret_cast<NMLISTVIEW&>(header).lParam);
            return false;
        case LVN_DELETEALLITEMS:
            // No LVN_DELETEITEM for each item then: the data goes all at once.
            data_.clear();
            result = TRUE;
            return true;
        default:
            return NativeControl::OnNotify(header, result);
    }
}

}  // namespace ui
