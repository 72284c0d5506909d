#include "ui/ApplicationEvents.h"

#include "ui/Application.h"
#include "ui/Error.h"

#include <algorithm>

namespace ui {

ApplicationEvents::ApplicationEvents() : application_(Application::Current()) {
    if (application_ == nullptr) {
        throw Error("The message hook needs a running application");
    }
    application_->events_.push_back(this);
}

ApplicationEvents::~ApplicationEvents() {
    if (Application::Current() == application_) {
        std::erase(application_->events_, this);
    }
}

}  // namespace ui
