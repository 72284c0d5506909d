// The framework's failures are the program's one error type, and a failed system call becomes
// one at its call site through the shared checks.
#pragma once

#include "base/Error.h"
#include "base/win32/SystemError.h"

namespace ui {

using base::Error;
using base::win32::ThrowIfFailed;
using base::win32::ThrowLastErrorIf;

}  // namespace ui
