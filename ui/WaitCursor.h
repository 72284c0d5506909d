// The system's wait cursor while a long task holds the thread: the window cannot repaint or
// answer the mouse meanwhile, so the pointer says so.
#pragma once

#include "base/win32/UniqueHandle.h"

#include <windows.h>

namespace ui {

namespace detail {
inline void RestoreCursor(HCURSOR previous) noexcept {
    ::SetCursor(previous);
}
}  // namespace detail

// Owns the cursor shown before the wait cursor (a shared system cursor, or none: neither is ours
// to destroy) and shows it again when it goes.
using CursorRestorer = base::win32::UniqueHandle<HCURSOR, detail::RestoreCursor, -1>;

// Shows the wait cursor until the returned owner goes, then the cursor before it.
[[nodiscard]] CursorRestorer ShowWaitCursor();

}  // namespace ui
