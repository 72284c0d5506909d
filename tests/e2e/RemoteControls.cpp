#include "tests/e2e/RemoteControls.h"

#include "base/win32/UniqueHandle.h"
#include "tests/support/Input.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace krv::test::e2e {

namespace {

// A buffer in another process's address space, freed when it goes.
class RemoteBuffer {
  public:
    RemoteBuffer(HWND window, SIZE_T size) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                   processId));
        if (!process_) {
            throw std::runtime_error("cannot open the program's process");
        }
        address_ = VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT, PAGE_READWRITE);
        if (address_ == nullptr) {
            throw std::runtime_error("cannot allocate memory in the program's process");
        }
    }
    ~RemoteBuffer() { VirtualFreeEx(process_.Get(), address_, 0, MEM_RELEASE); }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    template <typename T>
    T* At(SIZE_T offset) const {
        return reinterpret_cast<T*>(static_cast<char*>(address_) + offset);
    }
    void Write(SIZE_T offset, const void* data, SIZE_T size) const {
        if (!WriteProcessMemory(process_.Get(), At<char>(offset), data, size, nullptr)) {
            throw std::runtime_error("WriteProcessMemory failed");
        }
    }
    void Read(SIZE_T offset, void* data, SIZE_T size) const {
        if (!ReadProcessMemory(process_.Get(), At<char>(offset), data, size, nullptr)) {
            throw std::runtime_error("ReadProcessMemory failed");
        }
    }

  private:
    base::win32::UniqueKernelHandle process_;
    void* address_ = nullptr;
};

constexpr int kTextCapacity = 256;

RemoteTreeNode ReadNode(HWND tree, const RemoteBuffer& buffer, HTREEITEM item, int level) {
    TVITEMEXW request{};
    request.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE |
                   TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    request.hItem = item;
    request.stateMask = TVIS_EXPANDED;
    request.pszText = buffer.At<wchar_t>(sizeof(TVITEMEXW));
    request.cchTextMax = kTextCapacity;
    buffer.Write(0, &request, sizeof(request));
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer.At<TVITEMEXW>(0)))) {
        throw std::runtime_error("TVM_GETITEMW failed");
    }
    TVITEMEXW answer{};
    buffer.Read(0, &answer, sizeof(answer));
    wchar_t text[kTextCapacity] = {};
    buffer.Read(sizeof(TVITEMEXW), text, sizeof(text));
    text[kTextCapacity - 1] = L'\0';
    return RemoteTreeNode{
        text,          level,         answer.cChildren != 0, (answer.state & TVIS_EXPANDED) != 0,
        answer.lParam, answer.iImage, answer.iSelectedImage, item};
}

void ReadSubtree(HWND tree, const RemoteBuffer& buffer, HTREEITEM first, int level,
                 std::vector<RemoteTreeNode>& nodes) {
    for (HTREEITEM item = first; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
        nodes.push_back(ReadNode(tree, buffer, item, level));
        ReadSubtree(tree, buffer, TreeView_GetChild(tree, item), level + 1, nodes);
    }
}

// Sends a message whose lParam points to a rectangle, in and out, in the window's process.
RECT SendForRect(HWND window, UINT message, WPARAM wParam, const RECT& in, const char* what) {
    const RemoteBuffer buffer(window, sizeof(RECT));
    buffer.Write(0, &in, sizeof(in));
    if (!SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(buffer.At<RECT>(0)))) {
        throw std::runtime_error(what);
    }
    RECT out{};
    buffer.Read(0, &out, sizeof(out));
    return out;
}

}  // namespace

void SendDpiChanged(HWND window, int dpi, const RECT& suggested) {
    // The rectangle is read where the window lives.
    const RemoteBuffer buffer(window, sizeof(RECT));
    buffer.Write(0, &suggested, sizeof(suggested));
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(buffer.At<RECT>(0)));
}

namespace {

RECT ClientToScreenRect(HWND window, RECT rect) {
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

struct DescendantSearch {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK VisitChild(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<DescendantSearch*>(param);
    if (ClassName(window) == search.className) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

struct DialogSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK VisitDialog(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<DialogSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && IsWindowVisible(window) && ClassName(window) == L"#32770") {
        search.found.push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<RemoteTreeNode> ReadTree(HWND tree) {
    RemoteBuffer buffer(tree, sizeof(TVITEMEXW) + kTextCapacity * sizeof(wchar_t));
    std::vector<RemoteTreeNode> nodes;
    ReadSubtree(tree, buffer, TreeView_GetRoot(tree), 0, nodes);
    return nodes;
}

RECT TreeNodeScreenRect(HWND tree, HTREEITEM item) {
    // TVM_GETITEMRECT takes the item in the rectangle's place.
    RECT in{};
    static_assert(sizeof(in) >= sizeof(item));
    std::memcpy(&in, &item, sizeof(item));
    return ClientToScreenRect(
        tree, SendForRect(tree, TVM_GETITEMRECT, TRUE, in, "TVM_GETITEMRECT failed"));
}

int ListRowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring ListItemText(HWND list, int item, int subItem) {
    const RemoteBuffer buffer(list, sizeof(LVITEMW) + kTextCapacity * sizeof(wchar_t));
    LVITEMW request{};
    request.iSubItem = subItem;
    request.pszText = buffer.At<wchar_t>(sizeof(LVITEMW));
    request.cchTextMax = kTextCapacity;
    buffer.Write(0, &request, sizeof(request));
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                                     reinterpret_cast<LPARAM>(buffer.At<LVITEMW>(0)));
    wchar_t text[kTextCapacity] = {};
    buffer.Read(sizeof(LVITEMW), text, sizeof(text));
    return std::wstring(text,
                        static_cast<size_t>(std::clamp<LRESULT>(length, 0, kTextCapacity - 1)));
}

bool IsListRowSelected(HWND list, int item) {
    return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) &
            LVIS_SELECTED) != 0;
}

std::vector<RemoteListRow> ReadListRows(HWND list) {
    std::vector<RemoteListRow> rows;
    const int count = ListRowCount(list);
    for (int item = 0; item < count; ++item) {
        rows.push_back({ListItemText(list, item, 0), ListItemText(list, item, 1),
                        IsListRowSelected(list, item)});
    }
    return rows;
}

int ListColumnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

RECT ListRowScreenRect(HWND list, int item) {
    RECT in{};
    in.left = LVIR_LABEL;
    return ClientToScreenRect(list, SendForRect(list, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                                                in, "LVM_GETITEMRECT failed"));
}

int FindToolButton(HWND toolBar, std::wstring_view caption) {
    const RemoteBuffer buffer(toolBar, sizeof(TBBUTTON) + kTextCapacity * sizeof(wchar_t));
    const int count = static_cast<int>(SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        if (!SendMessageW(toolBar, TB_GETBUTTON, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(buffer.At<TBBUTTON>(0)))) {
            throw std::runtime_error("TB_GETBUTTON failed");
        }
        TBBUTTON button{};
        buffer.Read(0, &button, sizeof(button));
        if ((button.fsStyle & BTNS_SEP) != 0) {
            continue;
        }
        const auto length =
            SendMessageW(toolBar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(button.idCommand),
                         reinterpret_cast<LPARAM>(buffer.At<wchar_t>(sizeof(TBBUTTON))));
        if (length < 0 || length >= kTextCapacity) {
            continue;
        }
        std::wstring text(static_cast<size_t>(length), L'\0');
        buffer.Read(sizeof(TBBUTTON), text.data(), text.size() * sizeof(wchar_t));
        if (text == caption) {
            return index;
        }
    }
    return -1;
}

RECT ToolButtonScreenRect(HWND toolBar, int index) {
    return ClientToScreenRect(
        toolBar, SendForRect(toolBar, TB_GETITEMRECT, static_cast<WPARAM>(index), RECT{},
                             "TB_GETITEMRECT failed"));
}

RECT BoundsInParent(HWND child) {
    RECT bounds{};
    GetWindowRect(child, &bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

std::wstring WindowText(HWND window) {
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

HWND FindDescendant(HWND parent, const wchar_t* className) {
    DescendantSearch search{className, nullptr};
    EnumChildWindows(parent, VisitChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> DialogBoxesOf(DWORD processId) {
    DialogSearch search{processId, {}};
    EnumWindows(VisitDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool HasDialogItem(HWND dialog, int id) {
    return GetDlgItem(dialog, id) != nullptr;
}

std::wstring DialogItemText(HWND dialog, int id) {
    const HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? WindowText(item) : std::wstring();
}

void ClickDialogButton(HWND dialog, int id) {
    const HWND button = GetDlgItem(dialog, id);
    if (button == nullptr) {
        throw std::runtime_error("the dialog has no such button");
    }
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

void PressEscapeIn(HWND dialog) {
    SetForegroundWindow(dialog);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (GetForegroundWindow() != dialog && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    PressKey(VK_ESCAPE);
}

}  // namespace krv::test::e2e
