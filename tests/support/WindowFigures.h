// The main window's figures at the DPIs that the tests move it to, written out once for the
// window's tests in process and from outside.
#pragma once

#include "ui/Control.h"

#include <utility>
#include <vector>

namespace krv::test {

// The main window's figures at one DPI, worked out by hand from the design at 96 dpi: each
// figure rounded on its own, the aligned controls taking what the others leave.
struct DpiFigures {
    int dpi;
    SIZE client;
    ui::Bounds status;
    ui::Bounds tree;
    ui::Bounds clientPanel;
    ui::Bounds list;
    ui::Bounds toolBar;
    ui::Bounds bottom;
    ui::Bounds browser;
    int fontHeight;
    int treeIndent;
    int treeImageSize;
    // Left edge and width of each tool button, the separator second.
    std::vector<std::pair<int, int>> buttons;
    int buttonHeight;
    // The part of the browser that shows, in its own coordinates.
    RECT clip;
    int dateColumn;
    int titleColumn;
};

inline const DpiFigures k96{96,
                            {688, 446},
                            {0, 427, 688, 19},
                            {0, 0, 185, 427},
                            {185, 0, 503, 427},
                            {0, 0, 503, 259},
                            {0, 259, 503, 21},
                            {0, 280, 503, 147},
                            {122, 12, 258, 123},
                            12,
                            35,
                            16,
                            {{5, 103}, {108, 8}, {116, 103}, {219, 103}},
                            20,
                            {2, 2, 256, 121},
                            100,
                            50};
inline const DpiFigures k120{120,
                             {860, 558},
                             {0, 534, 860, 24},
                             {0, 0, 231, 534},
                             {231, 0, 629, 534},
                             {0, 0, 629, 324},
                             {0, 324, 629, 26},
                             {0, 350, 629, 184},
                             {153, 15, 323, 154},
                             15,
                             44,
                             20,
                             {{6, 129}, {135, 10}, {145, 129}, {274, 129}},
                             25,
                             {3, 3, 320, 151},
                             125,
                             63};
inline const DpiFigures k144{144,
                             {1032, 669},
                             {0, 640, 1032, 29},
                             {0, 0, 278, 640},
                             {278, 0, 754, 640},
                             {0, 0, 754, 387},
                             {0, 387, 754, 32},
                             {0, 419, 754, 221},
                             {183, 18, 387, 185},
                             18,
                             53,
                             24,
                             {{8, 155}, {163, 12}, {175, 155}, {330, 155}},
                             30,
                             {3, 3, 384, 182},
                             150,
                             75};
}  // namespace krv::test
