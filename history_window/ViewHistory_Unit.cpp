#include "history_window/ViewHistory_Unit.h"

#include "base/Gbk.h"
#include "base/win32/WideText.h"
#include "history_window/ColumnWidth.h"
#include "message_store/Categories.h"
#include "message_store/CommonUtils.h"
#include "message_store/HistoryFolder.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"
#include "resource.h"
#include "ui/Application.h"
#include "ui/Error.h"
#include "ui/Font.h"
#include "ui/Handle.h"
#include "ui/WaitCursor.h"

#include <algorithm>
#include <any>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

std::string AppDir;
std::string CurrentLink;
std::unique_ptr<std::vector<std::string>> PictureFiles;

using base::win32::Widen;

namespace {

constexpr wchar_t kFontFace[] = L"宋体";
constexpr wchar_t kDateColumn[] = L"日期（时间）";
constexpr wchar_t kTitleColumn[] = L"标题";
constexpr wchar_t kViewCaption[] = L"查看(&V)";
constexpr wchar_t kDeleteCaption[] = L"删除信息(&D)";
constexpr wchar_t kDeleteAllCaption[] = L"删除所有信息(&A)";
constexpr wchar_t kLinkLabel[] = L"连接地址：";
constexpr wchar_t kInformationCaption[] = L"信息";
constexpr wchar_t kQuestionCaption[] = L"询问";
constexpr wchar_t kChooseToDelete[] = L"请选择你要删除的信息。";
constexpr wchar_t kConfirmDeleteAll[] = L"确定要删除所有信息吗？";
constexpr wchar_t kSomeNotDeleted[] = L"部分信息无法删除。";
// Around the text that no listed title holds: 找不到“text”.
constexpr wchar_t kNotFoundBefore[] = L"找不到“";
constexpr wchar_t kNotFoundAfter[] = L"”";
// The two characters that column widths are measured with: an ASCII letter and 杜.
constexpr wchar_t kAsciiSample[] = L"A";
constexpr wchar_t kChineseSample[] = L"杜";
// Room for the date caption beyond its own bytes, in Chinese characters.
constexpr int kDateColumnSpare = 3;

// Pixels of this colour in the tree's pictures are transparent.
constexpr COLORREF kTreeImageMask = RGB(255, 0, 255);

// Every modal message box of the program: the application's, owned by the main window.
int ShowBox(const std::wstring& text, const std::wstring& caption, unsigned flags) {
    return ui::Application::Current()->ShowMessageBox(text, caption, flags);
}

// The store's boxes, whose texts are GBK, are the program's too.
int ShowStoreBox(const std::string& text, const std::string& caption, unsigned flags) {
    return ShowBox(Widen(text), Widen(caption), flags);
}

}  // namespace

Tfrm_ViewHistory::Tfrm_ViewHistory()
    : ImageList_TreeView(LayoutForDpi(ui::kDesignDpi).treeImageSize,
                         LayoutForDpi(ui::kDesignDpi).treeImageSize),
      storeMessageBoxes_(ShowStoreBox),
      layout_(LayoutForDpi(ui::kDesignDpi)) {
    SetCaption(kApplicationTitle);
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onResize = [this] { FormResize(); };
    onDestroy = [this] { FormDestroy(); };
    onDpiChanged = [this](int) { FormDpiChanged(); };
    ApplicationEvents1.onMessage = [this](MSG& message, bool& handled) {
        ApplicationEvents1Message(message, handled);
    };
    onKeyDown = [this](WPARAM key, bool& handled) { FormKeyDown(key, handled); };
    FindDialog1.onFind = [this](const ui::FindRequest& request) { FindDialog1Find(request); };
}

Tfrm_ViewHistory::~Tfrm_ViewHistory() = default;

void Tfrm_ViewHistory::CreateParams(ui::WindowParams& params) {
    ui::Form::CreateParams(params);
    ui::SetClassName(params, kWindowClassName);
}

void Tfrm_ViewHistory::CreateControls() {
    // The window exists now, on its monitor, and so does the DPI that it is drawn at.
    layout_ = LayoutForDpi(Dpi());
    SetClientSize(layout_.clientSize.cx, layout_.clientSize.cy);
    // Aligned controls take their edges in the order they are made, which is also the tab order.
    pnl_Status.SetAlign(ui::Align::Bottom);
    pnl_Status.SetBevel(ui::Bevel::Lowered);
    pnl_Status.SetColor(ui::PanelColor::ButtonFace);
    pnl_Status.Create(*this);

    tv_History.SetAlign(ui::Align::Left);
    tv_History.Create(*this);
    CreateCategoryTree();
    // Enter is the keyboard's click: arrow keys only move the selection.
    tv_History.onClick = [this] { tv_HistoryClick(); };
    tv_History.onReturn = [this] { tv_HistoryClick(); };

    pnl_Client.SetAlign(ui::Align::Client);
    pnl_Client.Create(*this);

    lv_History.SetAlign(ui::Align::Client);
    lv_History.Create(pnl_Client);
    lv_History.AddColumn(kDateColumn, layout_.dateColumnWidth);
    lv_History.AddColumn(kTitleColumn, layout_.titleColumnWidth);
    lv_History.onClick = [this] { lv_HistoryClick(); };
    lv_History.onReturn = [this] { lv_HistoryClick(); };

    pnl_Bottom.SetAlign(ui::Align::Bottom);
    pnl_Bottom.SetBevel(ui::Bevel::Lowered);
    pnl_Bottom.SetColor(ui::PanelColor::White);
    pnl_Bottom.Create(pnl_Client);
    wb_Info.Create(pnl_Bottom);
    wb_Info.onDocumentComplete = [this] { wb_InfoDocumentComplete(); };

    ToolBar1.SetAlign(ui::Align::Bottom);
    ToolBar1.Create(pnl_Client);
    CreateToolBar();

    ApplyLayout();
}

void Tfrm_ViewHistory::ApplyLayout() {
    // The font first: the tree's row height and the tool bar's buttons follow it.
    SetFont({kFontFace, GB2312_CHARSET, layout_.fontHeight});
    pnl_Status.SetBounds(layout_.status);
    tv_History.SetBounds(layout_.tree);
    pnl_Client.SetBounds(layout_.client);
    lv_History.SetBounds(layout_.list);
    pnl_Bottom.SetBounds(layout_.bottom);
    PlaceBrowser();
    ToolBar1.SetBounds(layout_.toolBar);

    ImageList_TreeView.SetSize(layout_.treeImageSize, layout_.treeImageSize);
    ImageList_TreeView.AddMaskedResource(IDB_TREE_IMAGES, kTreeImageMask);
    // Given again, so that the tree measures its rows with the new pictures.
    tv_History.SetImageList(ImageList_TreeView);
    tv_History.SetIndent(layout_.treeIndent);

    ToolBar1.SetButtonSize(layout_.buttonWidth, layout_.buttonHeight);
    ToolBar1.SetIndent(layout_.toolBarIndent);
    ToolBar1.SetSeparatorWidth(*ToolButton1, layout_.separatorWidth);
}

void Tfrm_ViewHistory::CreateCategoryTree() {
    ui::TreeNode parents[2] = {nullptr, nullptr};
    for (const krv::CategoryRow& row : krv::kCategoryTable) {
        const ui::TreeNode parent = row.level == 0 ? nullptr : parents[row.level - 1];
        const ui::TreeNode node = tv_History.AddNode(base::win32::WidenUtf8(row.caption), parent,
                                                     row.imageIndex, row.imageIndex);
        if (row.level + 1 < static_cast<int>(std::size(parents))) {
            parents[row.level] = node;
        }
    }
}

void Tfrm_ViewHistory::CreateToolBar() {
    tb_View = &ToolBar1.AddButton(kViewCaption);
    ToolButton1 = &ToolBar1.AddSeparator(layout_.separatorWidth);
    tb_DelInfo = &ToolBar1.AddButton(kDeleteCaption);
    tb_DelAll = &ToolBar1.AddButton(kDeleteAllCaption);
    tb_View->onClick = [this] { tb_ViewClick(); };
    tb_DelInfo->onClick = [this] { tb_DelInfoClick(); };
    tb_DelAll->onClick = [this] { tb_DelAllClick(); };
}

void Tfrm_ViewHistory::FormCreate() {
    const std::string executable = platform::ExecutablePath();
    const std::size_t lastBackslash = base::FindLastDelimiter(executable, "\\");
    const std::string directory = lastBackslash == std::string::npos
                                      ? std::string()
                                      : executable.substr(0, lastBackslash + 1);
    AppDir = krv::AppendBackslash(directory);
    PictureFiles = std::make_unique<std::vector<std::string>>();
}

void Tfrm_ViewHistory::FormShow() {
    ClipBrowser();
    tv_History.ExpandAll();
    NumberCategories();
}

void Tfrm_ViewHistory::ClipBrowser() {
    // Only the inner part of the browser shows; the window owns the region once it is set.
    const int clip = layout_.browserClip;
    ui::UniqueRegion region(
        CreateRectRgn(clip, clip, wb_Info.Width() - clip, wb_Info.Height() - clip));
    if (region && SetWindowRgn(wb_Info.Handle(), region.Get(), TRUE) != 0) {
        static_cast<void>(region.Release());
    }
}

void Tfrm_ViewHistory::FormDpiChanged() {
    const WindowLayout old = std::exchange(layout_, LayoutForDpi(Dpi()));
    ApplyLayout();
    ScaleColumns(old);
    // The browser's size has changed, and its region with it.
    ClipBrowser();
}

void Tfrm_ViewHistory::ScaleColumns(const WindowLayout& old) {
    // A column that still has its first width takes the design's width at the new DPI, free of
    // rounding; a width that the user or FitColumns set keeps its proportion.
    const auto scaled = [&](int column, int oldFirst, int newFirst) {
        const int width = lv_History.ColumnWidth(column);
        lv_History.SetColumnWidth(
            column, width == oldFirst ? newFirst : ::MulDiv(width, layout_.dpi, old.dpi));
    };
    scaled(0, old.dateColumnWidth, layout_.dateColumnWidth);
    scaled(1, old.titleColumnWidth, layout_.titleColumnWidth);
}

void Tfrm_ViewHistory::FormResize() {
    PlaceBrowser();
}

void Tfrm_ViewHistory::PlaceBrowser() {
    // Centred in the bottom panel at the layout's size. Integer division truncates toward zero,
    // also when the panel is narrower than the browser.
    const SIZE size = layout_.browserSize;
    wb_Info.SetBounds({(pnl_Bottom.Width() - size.cx) / 2, (pnl_Bottom.Height() - size.cy) / 2,
                       size.cx, size.cy});
}

void Tfrm_ViewHistory::FormDestroy() {
    PictureFiles.reset();
}

void Tfrm_ViewHistory::ApplicationEvents1Message(MSG& message, bool& handled) {
    switch (message.message) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            handled = true;
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (message.wParam == VK_F5) {
                handled = true;
            }
            break;
        default:
            break;
    }
}

void Tfrm_ViewHistory::NumberCategories() {
    krv::NumberCategoryLeaves(
        static_cast<std::size_t>(tv_History.NodeCount()),
        [this](std::size_t index) {
            return tv_History.HasChildren(tv_History.NodeAt(static_cast<int>(index)));
        },
        [this](std::size_t index, int number) {
            tv_History.SetData(tv_History.NodeAt(static_cast<int>(index)), number);
        });
}

void Tfrm_ViewHistory::tv_HistoryClick() {
    const ui::TreeNode node = tv_History.Selected();
    if (node == nullptr || tv_History.HasChildren(node)) {
        return;
    }
    const std::optional<std::int32_t> number = tv_History.Data(node);
    if (!number) {
        return;
    }
    // A large category takes seconds, and the window cannot repaint meanwhile.
    const ui::CursorRestorer wait = ui::ShowWaitCursor();
    LoadHistoryList(std::to_string(*number));
    lv_History.Sort([this](const std::any& first, const std::any& second) {
        int compare = 0;
        lv_HistoryCompare(std::any_cast<const HistoryItem&>(first),
                          std::any_cast<const HistoryItem&>(second), compare);
        return compare;
    });
}

void Tfrm_ViewHistory::LoadHistoryList(const std::string& categoryNumber) {
    const ui::ListView::UpdateScope update(lv_History);
    lv_History.Clear();
    ColumnFit fit = StartColumnFit();
    try {
        krv::ListCategoryMessages(
            krv::HistoryDir(AppDir), categoryNumber, [&](const krv::HistoryEntry& entry) {
                const int item =
                    lv_History.AddItem(Widen(entry.dateCaption),
                                       HistoryItem{entry.fileName, entry.dateCaption, entry.title});
                lv_History.SetSubItemText(item, 1, Widen(entry.title));
                FitColumns(fit, entry.dateCaption, entry.title);
            });
    } catch (...) {
        // What was listed before the error stays, in columns that fit it.
        SetColumnWidths(fit);
        throw;
    }
    SetColumnWidths(fit);
}

Tfrm_ViewHistory::ColumnFit Tfrm_ViewHistory::StartColumnFit() const {
    // Nothing else can change the widths while a listing holds the thread, so they are read
    // once, as are the two characters' widths. The list draws with the form's font, which it
    // inherited.
    const int dateColumn = lv_History.ColumnWidth(0);
    const int titleColumn = lv_History.ColumnWidth(1);
    return {ui::TextWidth(lv_History.Font(), kAsciiSample),
            ui::TextWidth(lv_History.Font(), kChineseSample),
            dateColumn,
            titleColumn,
            dateColumn,
            titleColumn};
}

void Tfrm_ViewHistory::FitColumns(ColumnFit& fit, std::string_view dateCaption,
                                  std::string_view title) {
    // A Chinese character is two bytes of GBK, so byte counts stand in for character widths.
    fit.dateColumn = std::max(fit.dateColumn, ColumnWidthFor(dateCaption.size(), fit.ascii,
                                                             kDateColumnSpare * fit.chinese));
    fit.titleColumn = std::max(fit.titleColumn, ColumnWidthFor(title.size(), fit.chinese, 0));
}

void Tfrm_ViewHistory::SetColumnWidths(const ColumnFit& fit) {
    // Columns only grow, so the widest item of a listing decides: one change per column.
    if (fit.dateColumn != fit.startDateColumn) {
        lv_History.SetColumnWidth(0, fit.dateColumn);
    }
    if (fit.titleColumn != fit.startTitleColumn) {
        lv_History.SetColumnWidth(1, fit.titleColumn);
    }
}

void Tfrm_ViewHistory::lv_HistoryCompare(const HistoryItem& first, const HistoryItem& second,
                                         int& compare) {
    compare = krv::CompareDateCaptions(first.dateCaption, second.dateCaption);
}

const HistoryItem& Tfrm_ViewHistory::ItemAt(int index) const {
    const HistoryItem* item = lv_History.ItemData<HistoryItem>(index);
    if (item == nullptr) {
        throw ui::Error("The list item " + std::to_string(index) + " names no message");
    }
    return *item;
}

void Tfrm_ViewHistory::lv_HistoryClick() {
    const std::optional<int> first = lv_History.FirstSelected();
    if (!first) {
        return;
    }
    // The page set is about to be replaced: the browser must not go on reading the old one.
    wb_Info.Stop();
    std::string unusedTitle;
    krv::LoadMessage(krv::MessagePath(krv::HistoryDir(AppDir), ItemAt(*first).fileName),
                     PictureFiles.get(), CurrentLink, &wb_Info, false, unusedTitle);
    pnl_Status.SetText(kLinkLabel + Widen(CurrentLink));
}

void Tfrm_ViewHistory::wb_InfoDocumentComplete() {
    // The browser has read the page set: nothing of it is needed any more. Files already gone
    // or still held are passed over.
    const std::string directory = krv::GetTempDir();
    platform::RemoveFile(directory + krv::kPageFileName);
    platform::RemoveFile(directory + krv::kBackgroundFileName);
    if (PictureFiles != nullptr) {
        for (const std::string& picture : *PictureFiles) {
            platform::RemoveFile(picture);
        }
    }
}

void Tfrm_ViewHistory::tb_ViewClick() {
    // The link is the previewed message's; before any preview there is none to open.
    if (!lv_History.FirstSelected() || CurrentLink.empty()) {
        return;
    }
    krv::ShellOpen(CurrentLink);
}

void Tfrm_ViewHistory::tb_DelInfoClick() {
    if (!lv_History.FirstSelected()) {
        ShowBox(kChooseToDelete, kInformationCaption, MB_ICONERROR);
        return;
    }
    DeleteMessages(true);
}

void Tfrm_ViewHistory::tb_DelAllClick() {
    if (ShowBox(kConfirmDeleteAll, kQuestionCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return;
    }
    DeleteMessages(false);
}

void Tfrm_ViewHistory::DeleteMessages(bool selectedOnly) {
    const std::string historyDir = krv::HistoryDir(AppDir);
    const std::size_t count = static_cast<std::size_t>(lv_History.ItemCount());
    std::vector<int> targets(count);
    if (selectedOnly) {
        targets = lv_History.SelectedItems();
    } else {
        std::iota(targets.begin(), targets.end(), 0);
    }
    std::vector<bool> deleted(count, false);
    bool anyLeft = false;
    // Every file is tried before the list changes, so a failure never stops the rest.
    for (const int index : targets) {
        const bool gone = krv::DeleteMessageFile(historyDir, ItemAt(index).fileName);
        deleted[static_cast<std::size_t>(index)] = gone;
        // An item that goes takes its selection with it; one that stays is selected.
        if (!gone) {
            lv_History.SetSelected(index, true);
            anyLeft = true;
        }
    }
    lv_History.RemoveItems(
        [&deleted](int index) { return deleted[static_cast<std::size_t>(index)]; });
    if (anyLeft) {
        ShowBox(kSomeNotDeleted, kInformationCaption, MB_ICONERROR);
    }
}

LRESULT Tfrm_ViewHistory::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (FindDialog1.HandleOwnerMessage(message, lParam)) {
        return 0;
    }
    return ui::Form::HandleMessage(message, wParam, lParam);
}

void Tfrm_ViewHistory::FormKeyDown(WPARAM key, bool& handled) {
    const auto held = [](int modifier) { return (::GetKeyState(modifier) & 0x8000) != 0; };
    if (held(VK_MENU)) {
        return;
    }
    if (key == 'F' && held(VK_CONTROL) && !held(VK_SHIFT)) {
        FindDialog1.Open(Handle());
        handled = true;
    } else if (key == VK_F3 && !held(VK_CONTROL)) {
        // Before any text, F3 asks for one, as Notepad does.
        if (FindDialog1.Text().empty()) {
            FindDialog1.Open(Handle());
        } else {
            FindDialog1Find({FindDialog1.Text(), !held(VK_SHIFT), FindDialog1.MatchCase()});
        }
        handled = true;
    }
}

void Tfrm_ViewHistory::FindDialog1Find(const ui::FindRequest& request) {
    // A text that GBK cannot hold is in no title.
    const std::optional<std::string> part = base::win32::NarrowExactly(request.text);
    const std::optional<int> found =
        part ? FindTitle(*part, request.down, request.matchCase) : std::nullopt;
    if (!found) {
        ShowBox(kNotFoundBefore + request.text + kNotFoundAfter, kInformationCaption,
                MB_OK | MB_ICONINFORMATION);
        return;
    }
    lv_History.SelectAlone(*found);
    lv_History.EnsureVisible(*found);
    lv_HistoryClick();
}

std::optional<int> Tfrm_ViewHistory::FindTitle(std::string_view part, bool down,
                                               bool matchCase) const {
    const int count = lv_History.ItemCount();
    // Without a focused row the search starts at the first row, or going up at the last.
    const int from = lv_History.FocusedItem().value_or(down ? -1 : count);
    for (int step = 1; step <= count; ++step) {
        const int row = ((from + (down ? step : -step)) % count + count) % count;
        if (base::FindText(ItemAt(row).title, part, !matchCase) != std::string_view::npos) {
            return row;
        }
    }
    return std::nullopt;
}
