#include "tests/e2e/MainWindowLayout.h"

#include "tests/e2e/RemoteControls.h"

namespace krv::test::e2e {

// The panels have no class of their own to tell them apart: each is found through what it holds.
Layout FindLayout(HWND main) {
    Layout layout{};
    layout.main = main;
    layout.tree = FindDescendant(main, L"SysTreeView32");
    layout.list = FindDescendant(main, L"SysListView32");
    layout.toolBar = FindDescendant(main, L"ToolbarWindow32");
    layout.browser = FindDescendant(main, L"Shell Embedding");
    layout.client = layout.list ? GetParent(layout.list) : nullptr;
    layout.bottom = layout.browser ? GetParent(layout.browser) : nullptr;
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child != layout.tree && child != layout.client) {
            layout.status = child;
        }
    }
    return layout;
}

}  // namespace krv::test::e2e
