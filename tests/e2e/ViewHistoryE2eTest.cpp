// The real ViewHistory.exe, started from a scratch folder and watched from outside: start-up,
// the single-instance guard, the tree, the layout and the end of the process.
#include "tests/e2e/MainWindowLayout.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/e2e/RemoteControls.h"
#include "tests/support/ProgramTexts.h"
#include "tests/support/ScratchFolder.h"
#include "ui/Handle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace krv::test::e2e {
namespace {

constexpr DWORD kExitTimeoutMs = 10000;

::testing::AssertionResult HasBounds(HWND window, int left, int top, int width, int height) {
    if (window == nullptr) {
        return ::testing::AssertionFailure() << "the control was not found";
    }
    const RECT r = BoundsInParent(window);
    if (r.left == left && r.top == top && r.right - r.left == width && r.bottom - r.top == height) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "bounds are (" << r.left << ", " << r.top << ", " << r.right - r.left << ", "
           << r.bottom - r.top << "), expected (" << left << ", " << top << ", " << width << ", "
           << height << ")";
}

// Waits until the window's message queue has handled everything sent before.
void Settle(HWND window) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

// Gives the main window a client area of the given width, keeping its height.
void SetClientWidth(HWND main, int width) {
    RECT outer{};
    RECT client{};
    GetWindowRect(main, &outer);
    GetClientRect(main, &client);
    const int frame = (outer.right - outer.left) - client.right;
    SetWindowPos(main, nullptr, 0, 0, width + frame, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle(main);
}

class ViewHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override { CloseAllInstances(); }
    void TearDown() override { CloseAllInstances(); }

    const ScratchFolder folder_;
    const std::filesystem::path executable_ = InstallProgram(folder_.Path());
};

TEST_F(ViewHistoryTest, OpensItsWindowUnderTheClassNameWithTheCaption) {
    Program program(executable_);
    const HWND main = WaitForMainWindow(program.ProcessId());
    EXPECT_EQ(ClassName(main), L"KRV_HISTORY");
    EXPECT_EQ(WindowText(main), kTitle);
    EXPECT_TRUE(IsWindowVisible(main));
}

TEST_F(ViewHistoryTest, SecondStartEndsAtOnceAndLeavesTheFirstWindowAlone) {
    Program first(executable_);
    const HWND main = WaitForMainWindow(first.ProcessId());
    ShowWindow(main, SW_MINIMIZE);
    Settle(main);
    RECT before{};
    GetWindowRect(main, &before);

    Program second(executable_);
    EXPECT_EQ(second.WaitForExit(kExitTimeoutMs), 0u);

    EXPECT_EQ(CountMainWindows(), 1);
    EXPECT_TRUE(IsIconic(main)) << "the running window was restored";
    RECT after{};
    GetWindowRect(main, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_FALSE(first.WaitForExit(0).has_value());
}

// Any top-level window of the class stops a start, whatever its caption and visibility.
TEST_F(ViewHistoryTest, HiddenWindowOfTheClassStopsAStart) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KRV_HISTORY";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    const HWND impostor = CreateWindowExW(0, L"KRV_HISTORY", L"something else", WS_OVERLAPPED, 0, 0,
                                          10, 10, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(impostor, nullptr);

    Program program(executable_);
    EXPECT_EQ(program.WaitForExit(kExitTimeoutMs), 0u);
    EXPECT_EQ(CountMainWindows(), 1);

    DestroyWindow(impostor);
    UnregisterClassW(L"KRV_HISTORY", windowClass.hInstance);
}

TEST_F(ViewHistoryTest, ClosingTheWindowEndsTheProcessWithExitCodeZero) {
    Program program(executable_);
    const HWND main = WaitForMainWindow(program.ProcessId());
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kExitTimeoutMs), 0u);
    EXPECT_EQ(CountMainWindows(), 0);
}

struct ShowStateCase {
    WORD requested;
    bool zoomed;
    bool iconic;
};

void PrintTo(const ShowStateCase& c, std::ostream* out) {
    *out << "show state " << c.requested;
}

class ViewHistoryShowStateTest : public ViewHistoryTest,
                                 public ::testing::WithParamInterface<ShowStateCase> {};

TEST_P(ViewHistoryShowStateTest, OpensInTheRequestedShowState) {
    Program program(executable_, GetParam().requested);
    const HWND main = WaitForMainWindow(program.ProcessId());
    Settle(main);
    EXPECT_EQ(IsZoomed(main) != FALSE, GetParam().zoomed);
    EXPECT_EQ(IsIconic(main) != FALSE, GetParam().iconic);
    EXPECT_TRUE(IsWindowVisible(main));
}

INSTANTIATE_TEST_SUITE_P(ShowStates, ViewHistoryShowStateTest,
                         ::testing::Values(ShowStateCase{SW_SHOWMAXIMIZED, true, false},
                                           ShowStateCase{SW_SHOWMINNOACTIVE, false, true},
                                           ShowStateCase{SW_SHOWNORMAL, false, false},
                                           ShowStateCase{SW_HIDE, false, false}));

TEST_F(ViewHistoryTest, EveryNodeIsExpandedAndTheLeavesAreNumberedOneToSeven) {
    Program program(executable_);
    const HWND main = WaitForMainWindow(program.ProcessId());
    const HWND tree = FindDescendant(main, L"SysTreeView32");
    ASSERT_NE(tree, nullptr);

    struct Expected {
        const wchar_t* text;
        int level;
        LPARAM number;
        int image;
    };
    const Expected expected[] = {
        {L"Korvan官方信息", 0, 0, 0},  // Korvan's own news
        {L"Korvan合订本", 1, 1, 1},    // bound volumes
        {L"新书上市", 1, 2, 1},        // new books
        {L"业界新闻", 0, 3, 0},        // industry news
        {L"病毒预警", 0, 4, 0},        // virus alerts
        {L"电子图书", 0, 5, 0},        // e-books
        {L"BBS精华贴", 0, 0, 0},       // the forum's best posts
        {L"技术类", 1, 6, 0},          // technology
        {L"娱乐类", 1, 7, 0},          // entertainment
    };
    const auto nodes = ReadTree(tree);
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes[i].text, expected[i].text);
        EXPECT_EQ(nodes[i].level, expected[i].level);
        EXPECT_EQ(nodes[i].data, expected[i].number);
        EXPECT_EQ(nodes[i].image, expected[i].image);
        EXPECT_EQ(nodes[i].selectedImage, expected[i].image);
        if (nodes[i].hasChildren) {
            EXPECT_TRUE(nodes[i].expanded);
        }
    }
}

TEST_F(ViewHistoryTest, LaysOutTheControlsAtTheDesignSize) {
    Program program(executable_);
    const Layout layout = FindLayout(WaitForMainWindow(program.ProcessId()));
    RECT client{};
    GetClientRect(layout.main, &client);
    EXPECT_EQ(client.right, 688);
    EXPECT_EQ(client.bottom, 446);
    EXPECT_TRUE(HasBounds(layout.status, 0, 427, 688, 19));
    EXPECT_TRUE(HasBounds(layout.tree, 0, 0, 185, 427));
    EXPECT_TRUE(HasBounds(layout.client, 185, 0, 503, 427));
    EXPECT_TRUE(HasBounds(layout.list, 0, 0, 503, 259));
    EXPECT_TRUE(HasBounds(layout.toolBar, 0, 259, 503, 21));
    EXPECT_TRUE(HasBounds(layout.bottom, 0, 280, 503, 147));
    EXPECT_TRUE(HasBounds(layout.browser, 122, 12, 258, 123));
    EXPECT_EQ(WindowText(layout.status), L"");
}

struct ResizeCase {
    int panelWidth;
    int browserLeft;
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
    *out << "panel width " << c.panelWidth;
}

class ViewHistoryResizeTest : public ViewHistoryTest,
                              public ::testing::WithParamInterface<ResizeCase> {};

// The browser keeps its size and is centred in the preview panel, its left edge truncated toward
// zero when the panel is narrower than the browser.
TEST_P(ViewHistoryResizeTest, CentresTheBrowserInThePreviewPanel) {
    Program program(executable_);
    const Layout layout = FindLayout(WaitForMainWindow(program.ProcessId()));
    SetClientWidth(layout.main, 185 + GetParam().panelWidth);
    ASSERT_TRUE(HasBounds(layout.bottom, 0, 280, GetParam().panelWidth, 147));
    EXPECT_TRUE(HasBounds(layout.browser, GetParam().browserLeft, 12, 258, 123));
}

INSTANTIATE_TEST_SUITE_P(PanelWidths, ViewHistoryResizeTest,
                         ::testing::Values(ResizeCase{251, -3}, ResizeCase{257, 0},
                                           ResizeCase{259, 0}, ResizeCase{260, 1},
                                           ResizeCase{503, 122}, ResizeCase{800, 271}));

TEST_F(ViewHistoryTest, MaximisingWidensTheRightHandAreaAndRecentresTheBrowser) {
    Program program(executable_);
    const Layout layout = FindLayout(WaitForMainWindow(program.ProcessId()));
    ShowWindow(layout.main, SW_MAXIMIZE);
    Settle(layout.main);
    RECT client{};
    GetClientRect(layout.main, &client);
    ASSERT_GT(client.right, 688);
    const int panelWidth = client.right - 185;
    EXPECT_TRUE(HasBounds(layout.list, 0, 0, panelWidth, client.bottom - 19 - 147 - 21));
    EXPECT_TRUE(HasBounds(layout.bottom, 0, client.bottom - 19 - 147, panelWidth, 147));
    EXPECT_TRUE(HasBounds(layout.browser, (panelWidth - 258) / 2, 12, 258, 123));
}

TEST_F(ViewHistoryTest, OnlyTheInnerPartOfTheBrowserShows) {
    Program program(executable_);
    const Layout layout = FindLayout(WaitForMainWindow(program.ProcessId()));
    ASSERT_NE(layout.browser, nullptr);
    ui::UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(layout.browser, region.Get()), ERROR);
    RECT box{};
    GetRgnBox(region.Get(), &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right - box.left, 254);
    EXPECT_EQ(box.bottom - box.top, 119);
}

}  // namespace
}  // namespace krv::test::e2e
