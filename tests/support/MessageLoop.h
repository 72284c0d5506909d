// Waiting in a test that works windows of its own process: their messages, the input among
// them, arrive only while the test runs the loop.
#pragma once

#include "ui/Application.h"

#include <windows.h>

#include <chrono>
#include <functional>

namespace krv::test {

// Runs the application's message processing until done() holds or the time is up; returns
// done() at the end.
inline bool ProcessUntil(ui::Application& application, const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        application.ProcessMessages();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

}  // namespace krv::test
