// The program's one error type. what() is GBK text, like every message the program shows, so that
// one report shows any error; a failed system call keeps the system's code beside its text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace base {

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message, std::uint32_t systemCode = 0)
        : std::runtime_error(message), systemCode_(systemCode) {}

    // The Win32 error code or HRESULT of the failed call, or 0 for a failure of the program's own.
    std::uint32_t SystemCode() const noexcept { return systemCode_; }

  private:
    std::uint32_t systemCode_;
};

}  // namespace base
