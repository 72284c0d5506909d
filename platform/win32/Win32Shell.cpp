// The shell request and the message box.
#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#include "platform/Platform.h"
#include "platform/SystemMessageBox.h"

#include <windows.h>
// shellapi.h needs the declarations of windows.h before it.
#include <shellapi.h>

namespace platform {

using base::win32::Widen;

static_assert(kErrorFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(kErrorNoAssociation == ERROR_NO_ASSOCIATION);
static_assert(kShowNormal == SW_SHOWNORMAL);
static_assert(kMessageBoxIconError == (MB_OK | MB_ICONERROR));
static_assert(kMessageBoxOk == IDOK);

namespace {

// An empty text stands for a null pointer in the shell's request.
const wchar_t* OrNull(const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The shell's own result code (SE_ERR_*) as a system error code.
DWORD ShellResultToError(INT_PTR result) {
    struct Translation {
        INT_PTR result;
        DWORD error;
    };
    static constexpr Translation kTranslations[] = {
        {SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED},
        {SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY},
        {SE_ERR_SHARE, ERROR_SHARING_VIOLATION},
        {SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {SE_ERR_ASSOCINCOMPLETE, ERROR_NO_ASSOCIATION},
        {SE_ERR_DDETIMEOUT, ERROR_DDE_FAIL},
        {SE_ERR_DDEFAIL, ERROR_DDE_FAIL},
        {SE_ERR_DDEBUSY, ERROR_DDE_FAIL},
        {SE_ERR_DLLNOTFOUND, ERROR_DLL_NOT_FOUND},
    };
    for (const Translation& translation : kTranslations) {
        if (translation.result == result) {
            return translation.error;
        }
    }
    return ERROR_GEN_FAILURE;
}

}  // namespace

std::uint32_t ExecuteShellRequest(const ShellRequest& request) {
    const std::wstring verb = Widen(request.verb);
    const std::wstring file = Widen(request.file);
    const std::wstring parameters = Widen(request.parameters);
    const std::wstring directory = Widen(request.directory);

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = request.mask;
    info.lpVerb = OrNull(verb);
    info.lpFile = OrNull(file);
    info.lpParameters = OrNull(parameters);
    info.lpDirectory = OrNull(directory);
    info.nShow = request.show;
    if (!::ShellExecuteExW(&info)) {
        const DWORD code = ::GetLastError();
        // The shell's own error box (shown unless the request suppresses it) can clear the last
        // error before the call returns; a failure must never come back as 0, so the shell's
        // result code stands in then.
        return code != ERROR_SUCCESS ? code
                                     : ShellResultToError(reinterpret_cast<INT_PTR>(info.hInstApp));
    }
    // Only a caller that asked for the started process gets a handle; nobody here keeps it.
    base::win32::UniqueKernelHandle process(info.hProcess);
    return 0;
}

namespace detail {

int SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return ::MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), flags);
}

}  // namespace detail

}  // namespace platform
