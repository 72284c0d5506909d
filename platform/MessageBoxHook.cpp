// One route for every message box of the store: the route in force when there is one,
// otherwise the backend's system box.
#include <utility>

#include "platform/Platform.h"
#include "platform/SystemMessageBox.h"

namespace platform {
namespace {

MessageBoxFunction& Handler() {
    static MessageBoxFunction handler;
    return handler;
}

}  // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (const MessageBoxFunction& handler = Handler()) {
        return handler(text, caption, flags);
    }
    return detail::SystemMessageBox(text, caption, flags);
}

MessageBoxRoute::MessageBoxRoute(MessageBoxFunction function)
    : previous_(std::exchange(Handler(), std::move(function))) {}

MessageBoxRoute::~MessageBoxRoute() {
    Handler() = std::move(previous_);
}

}  // namespace platform
