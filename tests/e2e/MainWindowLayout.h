// The controls of the program's main window, found from outside by their classes and places.
#pragma once

#include <windows.h>

namespace krv::test::e2e {

struct Layout {
    HWND main;
    HWND status;
    HWND tree;
    HWND client;
    HWND list;
    HWND toolBar;
    HWND bottom;
    HWND browser;
};

Layout FindLayout(HWND main);

}  // namespace krv::test::e2e
