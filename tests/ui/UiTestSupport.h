// A form for the framework's tests to put controls on.
#pragma once

#include "ui/Form.h"

#include <functional>
#include <utility>

namespace krv::test {

// A form whose controls a test makes in a callback, once the form's window exists.
class HostForm : public ui::Form {
  public:
    explicit HostForm(std::function<void(HostForm&)> makeControls = {})
        : makeControls_(std::move(makeControls)) {}

  protected:
    void CreateControls() override {
        if (makeControls_) {
            makeControls_(*this);
        }
    }

  private:
    std::function<void(HostForm&)> makeControls_;
};

}  // namespace krv::test
