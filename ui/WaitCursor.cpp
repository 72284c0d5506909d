#include "ui/WaitCursor.h"

namespace ui {

WaitCursor::WaitCursor() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}

WaitCursor::~WaitCursor() {
    ::SetCursor(previous_);
}

}  // namespace ui
