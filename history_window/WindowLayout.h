// The main window's figures at one DPI. The design gives every figure in pixels at 96 dots per
// inch; the window takes them from here when it is made and again whenever it moves to a
// monitor of another DPI, so that it looks the same on every screen.
#pragma once

#include "ui/Control.h"

struct WindowLayout {
    int dpi;
    SIZE clientSize;
    // Character height of the window's font.
    int fontHeight;
    // The controls' bounds in their parents; for aligned controls, the extent that the
    // alignment keeps.
    ui::Bounds status;
    ui::Bounds tree;
    ui::Bounds client;
    ui::Bounds list;
    ui::Bounds toolBar;
    ui::Bounds bottom;
    // The browser's size; the window keeps it centred in the bottom panel.
    SIZE browserSize;
    int treeIndent;
    // Width and height of each of the tree's pictures.
    int treeImageSize;
    int dateColumnWidth;
    int titleColumnWidth;
    int buttonWidth;
    int buttonHeight;
    int toolBarIndent;
    int separatorWidth;
    // The browser's outer edge that never shows, on every side.
    int browserClip;
};

// Every figure of the design scaled to dpi, each rounded to the nearest pixel on its own; at
// 96 dpi each is the design's.
WindowLayout LayoutForDpi(int dpi);
