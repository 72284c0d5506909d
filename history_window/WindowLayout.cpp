#include "history_window/WindowLayout.h"

#include "ui/Dpi.h"

namespace {

constexpr WindowLayout kDesign{
    .dpi = ui::kDesignDpi,
    .clientSize = {688, 446},
    .fontHeight = 12,
    .status = {0, 427, 688, 19},
    .tree = {0, 0, 185, 427},
    .client = {185, 0, 503, 427},
    .list = {0, 0, 503, 259},
    .toolBar = {0, 259, 503, 21},
    .bottom = {0, 280, 503, 147},
    .browserSize = {258, 123},
    .treeIndent = 35,
    .treeImageSize = 16,
    .dateColumnWidth = 100,
    .titleColumnWidth = 50,
    .buttonWidth = 103,
    .buttonHeight = 20,
    .toolBarIndent = 5,
    .separatorWidth = 8,
    .browserClip = 2,
};

}  // namespace

WindowLayout LayoutForDpi(int dpi) {
    const auto scale = [dpi](int value) { return ui::ScaleForDpi(value, dpi); };
    const auto bounds = [&scale](const ui::Bounds& design) {
        return ui::Bounds{scale(design.left), scale(design.top), scale(design.width),
                          scale(design.height)};
    };
    return {
        .dpi = dpi,
        .clientSize = {scale(kDesign.clientSize.cx), scale(kDesign.clientSize.cy)},
        .fontHeight = scale(kDesign.fontHeight),
        .status = bounds(kDesign.status),
        .tree = bounds(kDesign.tree),
        .client = bounds(kDesign.client),
        .list = bounds(kDesign.list),
        .toolBar = bounds(kDesign.toolBar),
        .bottom = bounds(kDesign.bottom),
        .browserSize = {scale(kDesign.browserSize.cx), scale(kDesign.browserSize.cy)},
        .treeIndent = scale(kDesign.treeIndent),
        .treeImageSize = scale(kDesign.treeImageSize),
        .dateColumnWidth = scale(kDesign.dateColumnWidth),
        .titleColumnWidth = scale(kDesign.titleColumnWidth),
        .buttonWidth = scale(kDesign.buttonWidth),
        .buttonHeight = scale(kDesign.buttonHeight),
        .toolBarIndent = scale(kDesign.toolBarIndent),
        .separatorWidth = scale(kDesign.separatorWidth),
        .browserClip = scale(kDesign.browserClip),
    };
}
