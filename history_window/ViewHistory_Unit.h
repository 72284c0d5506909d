// The program's one window: the category tree on the left, the history list with the tool bar
// and the preview panel on the right, the status line along the bottom.
#pragma once

#include "history_window/PreviewBrowser.h"
#include "history_window/WindowLayout.h"
#include "platform/Platform.h"
#include "ui/ApplicationEvents.h"
#include "ui/FindDialog.h"
#include "ui/Form.h"
#include "ui/ImageList.h"
#include "ui/ListView.h"
#include "ui/Panel.h"
#include "ui/ToolBar.h"
#include "ui/TreeView.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The executable's directory with exactly one trailing backslash; set when the window is made.
extern std::string AppDir;
// The link of the message read last.
extern std::string CurrentLink;
// The picture files written for the current preview; exists as long as the window.
extern std::unique_ptr<std::vector<std::string>> PictureFiles;

// The window class under which a running instance is found.
inline constexpr wchar_t kWindowClassName[] = L"KRV_HISTORY";

// The caption of the window and the application's title.
inline constexpr wchar_t kApplicationTitle[] = L"《KorvanWisplet》信息管理器";

// What each item of the history list keeps for its whole life: the bare name of its message
// file, the date caption (GBK) that the list is sorted by, and the title (GBK) that Find looks
// in.
struct HistoryItem {
    std::string fileName;
    std::string dateCaption;
    std::string title;
};

class Tfrm_ViewHistory : public ui::Form {
  public:
    Tfrm_ViewHistory();
    ~Tfrm_ViewHistory() override;

    ui::Panel pnl_Status;
    ui::TreeView tv_History;
    ui::Panel pnl_Client;
    ui::ListView lv_History;
    ui::Panel pnl_Bottom;
    PreviewBrowser wb_Info;
    ui::ImageList ImageList_TreeView;
    ui::ApplicationEvents ApplicationEvents1;
    ui::ToolBar ToolBar1;
    ui::ToolButton* tb_View = nullptr;
    ui::ToolButton* tb_DelInfo = nullptr;
    ui::ToolButton* tb_DelAll = nullptr;
    ui::ToolButton* ToolButton1 = nullptr;
    ui::FindDialog FindDialog1;

    void tv_HistoryClick();
    void FormCreate();
    void FormShow();
    void FormResize();
    void lv_HistoryClick();
    void FormDestroy();
    void wb_InfoDocumentComplete();
    void ApplicationEvents1Message(MSG& message, bool& handled);
    void tb_ViewClick();
    void tb_DelInfoClick();
    void tb_DelAllClick();
    // Newest first: negative when first goes before second.
    void lv_HistoryCompare(const HistoryItem& first, const HistoryItem& second, int& compare);
    // The window has moved to a monitor of another DPI: everything is laid out again at it.
    // The list keeps its items, selection and scroll position, the preview its page.
    void FormDpiChanged();
    // Ctrl+F opens the Find dialog; F3 and Shift+F3 find the last text again, down and up.
    void FormKeyDown(WPARAM key, bool& handled);
    // Finds the text in the listed titles from the focused row on, round once, and previews the
    // row found as a click does; a box says when no title holds it.
    void FindDialog1Find(const ui::FindRequest& request);

    // Gives every leaf of the category tree its category number.
    void NumberCategories();
    // Replaces the list's items with the messages of the category (decimal number text).
    void LoadHistoryList(const std::string& categoryNumber);

  protected:
    void CreateParams(ui::WindowParams& params) override;
    void CreateControls() override;
    // The Find dialog tells the window of Find Next.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    // What the columns are fitted with during one listing: the widths in the form's font of
    // "A" and of "杜", the columns' widths that the items listed so far ask for, and their
    // widths before the listing.
    struct ColumnFit {
        int ascii;
        int chinese;
        int dateColumn;
        int titleColumn;
        int startDateColumn;
        int startTitleColumn;
    };

    // Gives every control its figures from layout_: font, bounds, pictures, sizes.
    void ApplyLayout();
    void CreateCategoryTree();
    void CreateToolBar();
    // Only the inner part of the browser shows, at its present size.
    void ClipBrowser();
    void PlaceBrowser();
    // Scales the columns' widths from the layout the window had to layout_.
    void ScaleColumns(const WindowLayout& old);
    ColumnFit StartColumnFit() const;
    // Widens the widths in fit, never narrows them, to fit an item's date caption and title
    // (GBK).
    void FitColumns(ColumnFit& fit, std::string_view dateCaption, std::string_view title);
    // Gives the columns the widths that the listing's items asked for.
    void SetColumnWidths(const ColumnFit& fit);
    const HistoryItem& ItemAt(int index) const;
    // Deletes the message files of the items asked for. An item whose file is gone leaves the
    // list; one whose file is still there stays, selected, and a box then says so.
    void DeleteMessages(bool selectedOnly);
    // The first row after the focused one (before it, going up), round the list once, whose
    // title holds part (GBK).
    std::optional<int> FindTitle(std::string_view part, bool down, bool matchCase) const;

    // The store's message boxes are the program's, as the window's own are.
    platform::MessageBoxRoute storeMessageBoxes_;
    // The figures that the window is laid out at: its DPI's.
    WindowLayout layout_;
};
