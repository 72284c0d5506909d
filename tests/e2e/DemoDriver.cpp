// Shows the running program at work, as a user would with the mouse: lists the category that
// holds the most messages in the history folder beside the program and previews its newest
// message. Exits 0 once the status line shows the message's link; otherwise names what failed
// and exits 1. With "--dpi N" it moves the window to a monitor of N dpi instead, as the system
// does (WM_DPICHANGED), for pictures of the window at other DPIs.
#include "base/win32/UniqueHandle.h"
#include "tests/e2e/MainWindowLayout.h"
#include "tests/e2e/RemoteControls.h"
#include "tests/support/Input.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace krv::test::e2e;
using krv::test::Centre;
using krv::test::ClickAt;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(20);
constexpr int kCategoryCount = 7;
constexpr std::wstring_view kLinkPrefix = L"连接地址：";

void WaitFor(const std::function<bool()>& done, const char* what) {
    const auto deadline = Clock::now() + kTimeout;
    while (!done()) {
        if (Clock::now() > deadline) {
            throw std::runtime_error(std::string("timed out waiting for ") + what);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

HWND WaitForMainWindow() {
    HWND main = nullptr;
    WaitFor(
        [&main] {
            main = FindWindowW(L"KRV_HISTORY", nullptr);
            return main != nullptr && IsWindowVisible(main);
        },
        "the program's window");
    // Returns once the window has handled what its showing queued.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
    return main;
}

std::filesystem::path ProgramDirectory(HWND main) {
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    const base::win32::UniqueKernelHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    wchar_t path[MAX_PATH * 4] = {};
    DWORD size = static_cast<DWORD>(std::size(path));
    if (!process || !QueryFullProcessImageNameW(process.Get(), 0, path, &size)) {
        throw std::runtime_error("cannot find the program's executable");
    }
    return std::filesystem::path(path).parent_path();
}

int CountMessages(const std::filesystem::path& history, int category) {
    const std::wstring pattern = (history / (std::to_wstring(category) + L"=*.msg")).wstring();
    WIN32_FIND_DATAW found{};
    const base::win32::UniqueFindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) {
        return 0;
    }
    int count = 1;
    while (FindNextFileW(search.Get(), &found)) {
        ++count;
    }
    return count;
}

struct Fullest {
    int category = 0;
    int messages = 0;
};

Fullest FullestCategory(const std::filesystem::path& history) {
    Fullest fullest;
    for (int category = 1; category <= kCategoryCount; ++category) {
        const int messages = CountMessages(history, category);
        if (messages > fullest.messages) {
            fullest = {category, messages};
        }
    }
    if (fullest.messages == 0) {
        throw std::runtime_error("the history folder holds no message");
    }
    return fullest;
}

// A leaf carries its category number as its item data.
HTREEITEM FindLeaf(HWND tree, int category) {
    for (const RemoteTreeNode& node : ReadTree(tree)) {
        if (!node.hasChildren && node.data == category) {
            return node.item;
        }
    }
    throw std::runtime_error("no leaf of the tree carries the category");
}

void ShowAMessage() {
    const Layout layout = FindLayout(WaitForMainWindow());
    if (layout.tree == nullptr || layout.list == nullptr || layout.status == nullptr) {
        throw std::runtime_error("the window lacks its tree, list or status line");
    }
    const Fullest fullest = FullestCategory(ProgramDirectory(layout.main) / L"history");

    ClickAt(Centre(TreeNodeScreenRect(layout.tree, FindLeaf(layout.tree, fullest.category))));
    WaitFor([&] { return ListRowCount(layout.list) == fullest.messages; },
            "the category's messages in the list");

    ClickAt(Centre(ListRowScreenRect(layout.list, 0)));
    WaitFor([&] { return WindowText(layout.status).starts_with(kLinkPrefix); },
            "the link in the status line");
    std::printf("Listed category %d (%d messages) and previewed its newest message\n",
                fullest.category, fullest.messages);
}

// Moves the window, as the system does, to a monitor of dpi: its client area becomes the
// design's 688 x 446 at that DPI, and it stays within the monitor's work area.
void MoveToDpi(int dpi) {
    const HWND main = WaitForMainWindow();
    RECT window{};
    RECT client{};
    GetWindowRect(main, &window);
    GetClientRect(main, &client);
    const LONG width = window.right - window.left + MulDiv(688, dpi, 96) - client.right;
    const LONG height = window.bottom - window.top + MulDiv(446, dpi, 96) - client.bottom;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG left =
        std::max(monitor.rcWork.left, std::min(window.left, monitor.rcWork.right - width));
    const LONG top =
        std::max(monitor.rcWork.top, std::min(window.top, monitor.rcWork.bottom - height));
    SendDpiChanged(main, dpi, {left, top, left + width, top + height});
    std::printf("Moved the window to a monitor of %d dpi\n", dpi);
}

}  // namespace

// Without arguments: lists and previews a message. With "--dpi N": moves the window to a
// monitor of N dpi.
int wmain(int argc, wchar_t** argv) {
    try {
        if (argc == 3 && std::wstring_view(argv[1]) == L"--dpi") {
            MoveToDpi(std::stoi(argv[2]));
        } else {
            ShowAMessage();
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "demo_driver: %s\n", error.what());
        return 1;
    }
}
