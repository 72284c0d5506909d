// Turning a failed system call into base::Error at its call site, in the few checks below and
// nowhere else. The code is read from GetLastError() before anything else runs, so that building
// the message cannot overwrite it.
//
// A check is given what failed in one of two forms: the name of the call ("CreateWindowExW"),
// which reads "<call> failed (<code>). <system reason>", or a function that describes the failure
// in the user's terms (`Cannot open file "<path>"`), which reads "<description>. <system reason>"
// and runs only when the call failed.
#pragma once

#include "base/Error.h"

#include <windows.h>

#include <string>
#include <type_traits>

namespace base::win32 {

// The system's sentence for a Win32 error code or HRESULT, in GBK, without its line end; or
// "System error <code>." when the system has none.
std::string SystemReason(DWORD code);

// Raises "<context>. <system reason>", keeping the code.
[[noreturn]] void ThrowSystemError(const std::string& context, DWORD code);

namespace detail {

std::string CallFailed(const char* call, DWORD code);

template <typename Context>
std::string DescribeFailure(const Context& context, DWORD code) {
    if constexpr (std::is_invocable_v<const Context&>) {
        return context();
    } else {
        return CallFailed(context, code);
    }
}

}  // namespace detail

template <typename Context>
void ThrowLastErrorIf(bool failed, const Context& context) {
    if (failed) {
        const DWORD code = ::GetLastError();
        ThrowSystemError(detail::DescribeFailure(context, code), code);
    }
}

template <typename Context>
void ThrowIfFailed(HRESULT result, const Context& context) {
    if (FAILED(result)) {
        const auto code = static_cast<DWORD>(result);
        ThrowSystemError(detail::DescribeFailure(context, code), code);
    }
}

}  // namespace base::win32
