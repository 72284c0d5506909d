// Starts the real ViewHistory.exe from a scratch folder of its own and watches it from outside,
// as a user's second program would.
#pragma once

#include "base/win32/UniqueHandle.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace krv::test::e2e {

// Copies the program as built into folder, beside an empty "history" folder of its own, as a
// user installs it; returns the copy's path.
std::filesystem::path InstallProgram(const std::filesystem::path& folder);

// One started process of the program.
class Program {
  public:
    // Starts the executable with the given show state (STARTUPINFO.wShowWindow).
    Program(const std::filesystem::path& executable, WORD showState = SW_SHOWNORMAL);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD ProcessId() const { return processId_; }

    // Waits for the process to end; the exit code, or nothing when it still runs after timeout.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs);

  private:
    base::win32::UniqueKernelHandle process_;
    DWORD processId_ = 0;
};

// The path of the program as built, beside which every scratch copy is made.
std::filesystem::path BuiltExecutable();

// The top-level window of class "KRV_HISTORY" that belongs to processId, waited for until it
// is visible and has handled what its showing queued. A start under Wine on a busy machine has
// been seen to take more than 20 seconds; a window that never comes costs the whole wait.
HWND WaitForMainWindow(DWORD processId, DWORD timeoutMs = 60000);

// Every top-level window of class "KRV_HISTORY", whoever owns it.
int CountMainWindows();

// Ends every leftover instance so that no window of an earlier case is found by the next.
void CloseAllInstances();

}  // namespace krv::test::e2e
