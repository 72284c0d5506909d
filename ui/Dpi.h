// Every pixel figure of the program is given for 96 dots per inch; on other screens it is
// scaled by the DPI that the window is drawn at, so that the layout, the font and the pictures
// keep their proportions. At 96 dpi every figure stays exactly as given.
#pragma once

#include <windows.h>

namespace ui {

inline constexpr int kDesignDpi = 96;

// The screen's logical DPI (LOGPIXELSY of the screen), read once per process.
int ScreenDpi();

// The DPI that a window is drawn at: its monitor's where the system scales per monitor
// (Windows 10 1607 and later), the screen's on older systems, which scale once at start-up.
int WindowDpi(HWND window);

// The outer rectangle, at (0, 0), of a window whose client area is client, with the window's
// frame as it is drawn at dpi.
RECT FrameForClient(HWND window, SIZE client, int dpi);

// MulDiv(value, dpi, 96): rounds to the nearest pixel, negative values alike.
int ScaleForDpi(int value, int dpi);

}  // namespace ui
