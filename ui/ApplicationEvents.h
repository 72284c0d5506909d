// The application-wide message hook as a component of a form: while it lives, every message
// that the application's loop takes from the queue passes its onMessage first, before the loop
// offers it to any window, translates or dispatches it, whichever window of the program it is
// for. Several hooks may live at once: each sees every message, in the order they were made.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

class Application;

class ApplicationEvents {
  public:
    // Hooks into the running application's message loop; throws ui::Error without one.
    ApplicationEvents();
    ~ApplicationEvents();
    ApplicationEvents(const ApplicationEvents&) = delete;
    ApplicationEvents& operator=(const ApplicationEvents&) = delete;

    // Setting handled drops the message: nothing after the hooks sees it.
    std::function<void(MSG& message, bool& handled)> onMessage;

  private:
    friend class Application;

    void RaiseMessage(MSG& message, bool& handled) {
        if (onMessage) {
            onMessage(message, handled);
        }
    }

    Application* application_;
};

}  // namespace ui
