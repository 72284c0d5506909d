#include "ui/WaitCursor.h"

namespace ui {

CursorRestorer ShowWaitCursor() {
    return CursorRestorer(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)));
}

}  // namespace ui
