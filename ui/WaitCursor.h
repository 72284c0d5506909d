// The system's wait cursor while a long task holds the thread: the window cannot repaint or
// answer the mouse meanwhile, so the pointer says so.
#pragma once

#include <windows.h>

namespace ui {

// Shows the wait cursor from construction until the scope ends, then the cursor before it.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    // A shared system cursor or the one shown before: neither is ours to destroy.
    HCURSOR previous_;
};

}  // namespace ui
