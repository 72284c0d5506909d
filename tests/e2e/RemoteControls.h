// Reads and works the common controls of another process: their item structures have to live
// in that process's memory, so each read goes through a buffer allocated there. Clicks and keys
// are real input (tests/support/Input.h), so that the controls hit-test and notify as for a user.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

namespace krv::test::e2e {

struct RemoteTreeNode {
    std::wstring text;
    int level;
    bool hasChildren;
    bool expanded;
    LPARAM data;
    int image;
    int selectedImage;
    HTREEITEM item;
};

// Every node of a tree view in depth-first order, whatever is expanded.
std::vector<RemoteTreeNode> ReadTree(HWND tree);

// The screen rectangle of a tree node's text (TVM_GETITEMRECT).
RECT TreeNodeScreenRect(HWND tree, HTREEITEM item);

struct RemoteListRow {
    std::wstring caption;
    std::wstring subItem1;
    bool selected;
};

int ListRowCount(HWND list);

// The text of an item (subItem 0) or of one of its sub-items (LVM_GETITEMTEXTW).
std::wstring ListItemText(HWND list, int item, int subItem);

bool IsListRowSelected(HWND list, int item);

// Every row of a report-style list view, top to bottom.
std::vector<RemoteListRow> ReadListRows(HWND list);

int ListColumnWidth(HWND list, int column);

// The screen rectangle of a row's first column (LVM_GETITEMRECT, LVIR_LABEL): a click there
// hits the row even when the row is wider than the list.
RECT ListRowScreenRect(HWND list, int item);

// The index of the tool bar button with that caption, or -1.
int FindToolButton(HWND toolBar, std::wstring_view caption);

// The screen rectangle of a tool bar button (TB_GETITEMRECT).
RECT ToolButtonScreenRect(HWND toolBar, int index);

// Tells a window, as the system does when it reaches a monitor of another DPI, the new DPI and
// the rectangle it suggests (WM_DPICHANGED); returns once the window has handled it.
void SendDpiChanged(HWND window, int dpi, const RECT& suggested);

// The rectangle of a child window in its parent's client coordinates.
RECT BoundsInParent(HWND child);

// The window text of any window (WM_GETTEXT works across processes).
std::wstring WindowText(HWND window);

std::wstring ClassName(HWND window);

// The first descendant of parent whose class is className (depth first), or null.
HWND FindDescendant(HWND parent, const wchar_t* className);

// The visible dialog boxes (class "#32770") of a process, message boxes among them.
std::vector<HWND> DialogBoxesOf(DWORD processId);

// The control id of a message box's text.
inline constexpr int kMessageBoxTextId = 0xFFFF;

bool HasDialogItem(HWND dialog, int id);
// The text of a dialog's control; empty when the dialog has no control with that id.
std::wstring DialogItemText(HWND dialog, int id);

// Presses a dialog's push button (BM_CLICK); IDOK and IDCANCEL are a message box's buttons.
void ClickDialogButton(HWND dialog, int id);

// Brings a dialog to the front and presses Esc in it.
void PressEscapeIn(HWND dialog);

}  // namespace krv::test::e2e
