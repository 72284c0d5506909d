#include "tests/support/Input.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace krv::test {
namespace {

// Normalised absolute coordinates (0 to 65535 across the primary screen) that come back as the
// given pixel however the system rounds.
LONG Normalised(LONG pixel, int screenSize) {
    return std::min<LONG>(65535, (pixel * 65536 + screenSize - 1) / screenSize);
}

// A mouse event that carries its own position: a click must land where it is aimed even when a
// late motion event of the display has moved the cursor meanwhile.
INPUT MouseInput(DWORD buttonFlags, POINT screen) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = Normalised(screen.x, ::GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = Normalised(screen.y, ::GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = buttonFlags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

// The grey navigation keys send the extended flag, as on a real keyboard: without it their scan
// codes are those of the number pad's keys.
bool IsExtendedKey(WORD virtualKey) {
    return (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT ||
           virtualKey == VK_DELETE;
}

INPUT KeyInput(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

std::vector<INPUT> KeysDown(const std::vector<WORD>& held) {
    std::vector<INPUT> sequence;
    for (const WORD key : held) {
        sequence.push_back(KeyInput(key, false));
    }
    return sequence;
}

// The held keys come up in reverse order.
void AppendKeysUp(std::vector<INPUT>& sequence, const std::vector<WORD>& held) {
    for (auto key = held.rbegin(); key != held.rend(); ++key) {
        sequence.push_back(KeyInput(*key, true));
    }
}

// The held keys go down before what they modify and come up after it in reverse order.
std::vector<INPUT> WithHeldKeys(const std::vector<WORD>& held, const std::vector<INPUT>& inputs) {
    std::vector<INPUT> sequence = KeysDown(held);
    sequence.insert(sequence.end(), inputs.begin(), inputs.end());
    AppendKeysUp(sequence, held);
    return sequence;
}

std::vector<INPUT> ButtonDownAndUp(MouseButton button, POINT screen) {
    const bool left = button == MouseButton::kLeft;
    return {MouseInput(left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN, screen),
            MouseInput(left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP, screen)};
}

void Send(std::vector<INPUT> sequence) {
    const UINT sent =
        ::SendInput(static_cast<UINT>(sequence.size()), sequence.data(), sizeof(INPUT));
    if (sent != sequence.size()) {
        throw std::runtime_error("SendInput failed");
    }
}

// Two clicks at one spot within the double-click time would arrive as a double click: the
// second waits until that time has passed.
void MoveForSingleClick(POINT screen) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point lastTime;
    static POINT lastPoint{-1000, -1000};
    const auto interval = std::chrono::milliseconds(::GetDoubleClickTime() + 50);
    const bool nearby = std::abs(screen.x - lastPoint.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(screen.y - lastPoint.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK);
    if (nearby && Clock::now() - lastTime < interval) {
        std::this_thread::sleep_until(lastTime + interval);
    }
    if (!::SetCursorPos(screen.x, screen.y)) {
        throw std::runtime_error("SetCursorPos failed");
    }
    lastTime = Clock::now();
    lastPoint = screen;
}

// Returns once the window's thread has come round to a message sent to it, and so has taken the
// window system's events that were waiting before it.
void RoundOfEvents(HWND window) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

// Presses the keys and returns true once the system has them all down (GetAsyncKeyState) and
// still after the window's thread has come round to its events once more. Under Wine a pointer
// that has moved brings the X server's keyboard state along, where no key is held, and that lets
// go of a key pressed meanwhile: a key let go is pressed again.
bool PressUntilTaken(HWND target, const std::vector<WORD>& held) {
    const auto taken = [&held] {
        return std::all_of(held.begin(), held.end(),
                           [](WORD key) { return (::GetAsyncKeyState(key) & 0x8000) != 0; });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        RoundOfEvents(target);
        std::vector<WORD> released;
        std::copy_if(held.begin(), held.end(), std::back_inserter(released),
                     [](WORD key) { return (::GetAsyncKeyState(key) & 0x8000) == 0; });
        Send(KeysDown(released));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (taken()) {
            RoundOfEvents(target);
            if (taken()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

POINT Centre(const RECT& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

POINT ScreenPoint(HWND window, POINT client) {
    if (!::ClientToScreen(window, &client)) {
        throw std::runtime_error("ClientToScreen failed");
    }
    return client;
}

void MoveCursorTo(POINT screen) {
    Send({MouseInput(0, screen)});
}

void ClickAt(POINT screen, const std::vector<WORD>& held, MouseButton button) {
    MoveForSingleClick(screen);
    Send(WithHeldKeys(held, ButtonDownAndUp(button, screen)));
}

void ClickAtOnceHeld(HWND target, POINT screen, const std::vector<WORD>& held) {
    MoveForSingleClick(screen);
    Send({MouseInput(0, screen)});
    if (!PressUntilTaken(target, held)) {
        std::vector<INPUT> release;
        AppendKeysUp(release, held);
        Send(release);
        throw std::runtime_error("the held keys never reached the window's input");
    }
    // The keys go down once more right before the click, as a held key repeats: a key let go
    // after it was seen is down again when the click comes.
    Send(WithHeldKeys(held, ButtonDownAndUp(MouseButton::kLeft, screen)));
}

void ClickAt(HWND window, POINT client, const std::vector<WORD>& held, MouseButton button) {
    ClickAt(ScreenPoint(window, client), held, button);
}

void PressKey(WORD virtualKey, const std::vector<WORD>& held) {
    Send(WithHeldKeys(held, {KeyInput(virtualKey, false), KeyInput(virtualKey, true)}));
}

void KeyDown(WORD virtualKey) {
    Send({KeyInput(virtualKey, false)});
}

void KeyUp(WORD virtualKey) {
    Send({KeyInput(virtualKey, true)});
}

void BringToFront(HWND window) {
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetForegroundWindow(window);
    ::SetActiveWindow(window);
}

}  // namespace krv::test
