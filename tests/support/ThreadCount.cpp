#include "tests/support/ThreadCount.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
// The tool help functions need the types of <windows.h>.
#include <tlhelp32.h>

#include "base/win32/UniqueHandle.h"
#else
#include <filesystem>
#include <iterator>
#endif

namespace krv::test {

namespace {

std::size_t CountThreads();

}  // namespace

std::size_t ThreadCount() {
    // A sanitizer starts a thread of its own with the first thread of the process: one thread
    // has run before the first count, so that every count holds it.
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    static_cast<void>(started);
    return CountThreads();
}

std::size_t ThreadCountOnceJoinedEnd(std::size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::size_t count = ThreadCount();
    while (count > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadCount();
    }
    return count;
}

namespace {

#ifdef _WIN32
std::size_t CountThreads() {
    // A failed snapshot is INVALID_HANDLE_VALUE, as a failed open is.
    const base::win32::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) {
        throw std::runtime_error("the threads cannot be counted");
    }
    const DWORD process = ::GetCurrentProcessId();
    std::size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL found = ::Thread32First(snapshot.Get(), &entry); found;
         found = ::Thread32Next(snapshot.Get(), &entry)) {
        count += entry.th32OwnerProcessID == process ? 1 : 0;
    }
    return count;
}
#else
std::size_t CountThreads() {
    // Each thread of the process has a folder of its own here.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}
#endif

}  // namespace

}  // namespace krv::test
