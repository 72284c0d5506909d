// The window moved to a monitor of another DPI: WM_DPICHANGED as the system sends it, with the
// rectangle that it suggests, and the window laid out at the new DPI as if it had started there.
#include "tests/history_window/ViewHistoryTestSupport.h"
#include "tests/support/WindowFigures.h"

#include <commctrl.h>

#include <ostream>
#include <utility>
#include <vector>

namespace krv::test {
namespace {

struct DpiCase {
    std::vector<const DpiFigures*> steps;
};

void PrintTo(const DpiCase& c, std::ostream* out) {
    for (const DpiFigures* step : c.steps) {
        *out << " to " << step->dpi;
    }
}

class ViewHistoryDpiTest : public ViewHistoryTest {
  protected:
    void SetUp() override { ShowForm(); }

    // What the system sends when the window reaches a monitor of dpi: the window keeps its
    // place and frame, and its client area becomes the design's at that DPI.
    void MoveToDpi(int dpi, SIZE client) {
        RECT window{};
        RECT inside{};
        ::GetWindowRect(form_->Handle(), &window);
        ::GetClientRect(form_->Handle(), &inside);
        RECT suggested{window.left, window.top,
                       window.left + client.cx + (window.right - window.left) - inside.right,
                       window.top + client.cy + (window.bottom - window.top) - inside.bottom};
        ::SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        application_.ProcessMessages();
    }

    int TreeRowHeight() const {
        return static_cast<int>(
            ::SendMessageW(form_->tv_History.Handle(), TVM_GETITEMHEIGHT, 0, 0));
    }

    void FillList(int count) {
        for (int item = 0; item < count; ++item) {
            form_->lv_History.AddItem(L"2005年06月01日 12:00:" + std::to_wstring(item),
                                      HistoryItem{"x.msg", "x", "x"});
        }
    }
};

class ViewHistoryDpiLayoutTest : public ViewHistoryDpiTest,
                                 public ::testing::WithParamInterface<DpiCase> {};

int FontHeight(HFONT font) {
    LOGFONTW description{};
    ::GetObjectW(font, sizeof description, &description);
    return -description.lfHeight;
}

TEST_P(ViewHistoryDpiLayoutTest, LaysEveryControlOutAtTheNewDpi) {
    const int startRowHeight = TreeRowHeight();
    ASSERT_EQ(form_->Dpi(), 96) << "the figures below start from a screen of 96 dpi";
    for (const DpiFigures* step : GetParam().steps) {
        MoveToDpi(step->dpi, step->client);
    }
    const DpiFigures& expected = *GetParam().steps.back();

    EXPECT_EQ(form_->Dpi(), expected.dpi);
    EXPECT_EQ(form_->ClientSize().cx, expected.client.cx);
    EXPECT_EQ(form_->ClientSize().cy, expected.client.cy);
    EXPECT_EQ(form_->pnl_Status.GetBounds(), expected.status);
    EXPECT_EQ(form_->tv_History.GetBounds(), expected.tree);
    EXPECT_EQ(form_->pnl_Client.GetBounds(), expected.clientPanel);
    EXPECT_EQ(form_->lv_History.GetBounds(), expected.list);
    EXPECT_EQ(form_->ToolBar1.GetBounds(), expected.toolBar);
    EXPECT_EQ(form_->pnl_Bottom.GetBounds(), expected.bottom);
    EXPECT_EQ(form_->wb_Info.GetBounds(), expected.browser);

    EXPECT_EQ(FontHeight(form_->Font()), expected.fontHeight);
    EXPECT_EQ(form_->pnl_Status.Font(), form_->Font());
    for (HWND control :
         {form_->tv_History.Handle(), form_->lv_History.Handle(), form_->ToolBar1.Handle()}) {
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)),
                  form_->Font());
    }

    const HWND tree = form_->tv_History.Handle();
    EXPECT_EQ(TreeView_GetIndent(tree), static_cast<UINT>(expected.treeIndent));
    int imageWidth = 0;
    int imageHeight = 0;
    ASSERT_TRUE(::ImageList_GetIconSize(TreeView_GetImageList(tree, TVSIL_NORMAL), &imageWidth,
                                        &imageHeight));
    EXPECT_EQ(imageWidth, expected.treeImageSize);
    EXPECT_EQ(imageHeight, expected.treeImageSize);
    EXPECT_EQ(::ImageList_GetImageCount(TreeView_GetImageList(tree, TVSIL_NORMAL)), 2);
    // The rows hold the pictures, and come back to the start's height at the start's DPI.
    EXPECT_GE(TreeRowHeight(), expected.treeImageSize);
    if (expected.dpi == 96) {
        EXPECT_EQ(TreeRowHeight(), startRowHeight);
    } else {
        EXPECT_GT(TreeRowHeight(), startRowHeight);
    }

    ASSERT_EQ(form_->ToolBar1.ButtonCount(), static_cast<int>(expected.buttons.size()));
    for (int index = 0; index < form_->ToolBar1.ButtonCount(); ++index) {
        const RECT button = form_->ToolBar1.ButtonRect(index);
        EXPECT_EQ(button.left, expected.buttons[static_cast<size_t>(index)].first) << index;
        EXPECT_EQ(button.right - button.left, expected.buttons[static_cast<size_t>(index)].second)
            << index;
    }
    const RECT first = form_->ToolBar1.ButtonRect(0);
    EXPECT_EQ(first.bottom - first.top, expected.buttonHeight);

    ui::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(::GetWindowRgn(form_->wb_Info.Handle(), region.Get()), SIMPLEREGION);
    RECT clip{};
    ::GetRgnBox(region.Get(), &clip);
    EXPECT_TRUE(::EqualRect(&clip, &expected.clip))
        << clip.left << ", " << clip.top << ", " << clip.right << ", " << clip.bottom;

    EXPECT_EQ(form_->lv_History.ColumnWidth(0), expected.dateColumn);
    EXPECT_EQ(form_->lv_History.ColumnWidth(1), expected.titleColumn);
}

INSTANTIATE_TEST_SUITE_P(Moves, ViewHistoryDpiLayoutTest,
                         ::testing::Values(DpiCase{{&k144}}, DpiCase{{&k144, &k96}},
                                           DpiCase{{&k120, &k144}}, DpiCase{{&k120, &k144, &k96}},
                                           DpiCase{{&k96}}));

// Widths that the user or FitColumns set keep their proportion; the list keeps its items, its
// selection and the row at its top; the browser stays the same window with its page.
TEST_F(ViewHistoryDpiTest, KeepsTheListAndThePreviewAcrossAMove) {
    FillList(100);
    form_->lv_History.SetColumnWidth(0, 174);
    form_->lv_History.SetColumnWidth(1, 240);
    const HWND list = form_->lv_History.Handle();
    // A row in the middle at the top, so that no DPI's height can scroll the list any further.
    ListView_EnsureVisible(list, 99, FALSE);
    ListView_EnsureVisible(list, 40, FALSE);
    const int top = ListView_GetTopIndex(list);
    ASSERT_EQ(top, 40);
    form_->lv_History.SetSelected(top + 1, true);
    form_->lv_History.SetSelected(top + 3, true);
    form_->pnl_Status.SetText(L"连接地址：http://a/");
    const HWND browser = form_->wb_Info.Handle();

    MoveToDpi(144, k144.client);
    EXPECT_EQ(form_->lv_History.ColumnWidth(0), 261);
    EXPECT_EQ(form_->lv_History.ColumnWidth(1), 360);
    EXPECT_EQ(ListView_GetTopIndex(list), top);

    MoveToDpi(96, k96.client);
    EXPECT_EQ(form_->lv_History.ColumnWidth(0), 174);
    EXPECT_EQ(form_->lv_History.ColumnWidth(1), 240);
    EXPECT_EQ(ListView_GetTopIndex(list), top);
    ASSERT_EQ(form_->lv_History.ItemCount(), 100);
    for (int item = 0; item < 100; ++item) {
        EXPECT_EQ(form_->lv_History.IsSelected(item), item == top + 1 || item == top + 3) << item;
    }
    EXPECT_EQ(form_->lv_History.Caption(42), L"2005年06月01日 12:00:42");
    EXPECT_EQ(form_->wb_Info.Handle(), browser);
    EXPECT_EQ(form_->pnl_Status.Text(), L"连接地址：http://a/");
}

}  // namespace
}  // namespace krv::test
