#include "history_window/ColumnWidth.h"

int ColumnWidthFor(std::size_t count, int unit, int extra) noexcept {
    if (extra >= kWidestColumn) {
        return kWidestColumn;
    }
    // Divided, never multiplied, before the count is known to fit: no count can overflow.
    const int room = kWidestColumn - extra;
    if (unit > 0 && count > static_cast<std::size_t>(room / unit)) {
        return kWidestColumn;
    }
    return static_cast<int>(count) * unit + extra;
}
