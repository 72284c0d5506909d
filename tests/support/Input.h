// Real keyboard and mouse input (SendInput), as a user gives it: controls hit-test, notify and
// track their keys as they do for a user. The same calls work the windows of the test's own
// process, whose loop the test then runs until the input has arrived, and the windows of another
// process. Input that the system refuses raises an error.
#pragma once

#include <windows.h>

#include <vector>

namespace krv::test {

enum class MouseButton { kLeft, kRight };

POINT Centre(const RECT& rect);

// A point of a window's client area in screen coordinates.
POINT ScreenPoint(HWND window, POINT client);

// Moves the mouse to a screen point: the window under it gets WM_MOUSEMOVE there.
void MoveCursorTo(POINT screen);

// A click at a screen point: the cursor moves there and the button goes down and up, with the
// keys of held pressed before it in their order and released after it in reverse. Two clicks
// close together within the double-click time would make a double click: the second one waits.
void ClickAt(POINT screen, const std::vector<WORD>& held = {},
             MouseButton button = MouseButton::kLeft);

// The same click with held keys for a window of another process, given only once the system
// has the keys down and still has them after the window's thread has come round to its events:
// under load, a Ctrl+click has been seen to arrive as a plain click. Raises an error when the
// keys are not seen down within some seconds.
void ClickAtOnceHeld(HWND target, POINT screen, const std::vector<WORD>& held);

// The same click at a point of a window's client area.
void ClickAt(HWND window, POINT client, const std::vector<WORD>& held = {},
             MouseButton button = MouseButton::kLeft);

// Presses and releases a key in whatever window has the keyboard focus, with the keys of held
// pressed before it in their order and released after it in reverse.
void PressKey(WORD virtualKey, const std::vector<WORD>& held = {});

// A key going down, and again for each repeat of a key held down; and its release.
void KeyDown(WORD virtualKey);
void KeyUp(WORD virtualKey);

// Brings a window of this process to the front and gives it the input focus, as a user's click
// would.
void BringToFront(HWND window);

}  // namespace krv::test
