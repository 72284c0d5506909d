// The folder search over FindFirstFileExW. The system also matches a pattern against 8.3 short
// names ("1=abcdef.msgx" can come back for "*.msg"), so every long name found is checked again
// with the portable matcher: both backends list the same entries.
// A long name that GBK cannot hold (Korean, "\u00f8") would come out with "?" in place of those
// characters and then name no file, or another one; such an entry is handed over by its short
// name when the system keeps one that leads back to it alone, and is left out otherwise.
#include "base/Gbk.h"
#include "base/win32/SystemError.h"
#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#include "platform/Platform.h"
#include "platform/WildcardMatch.h"

#include <windows.h>

#include <optional>

namespace platform {
namespace {

// The last component of a GBK path: what follows its last backslash or slash that is not the
// trail byte of a double-byte character.
std::string_view LastComponent(std::string_view path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); i += base::GbkCharLength(path, i)) {
        if (path[i] == '\\' || path[i] == '/') {
            start = i + 1;
        }
    }
    return path.substr(start);
}

bool IsDotEntry(std::wstring_view name) {
    return name == L"." || name == L"..";
}

// The short name of the entry longName in folder (with its trailing backslash), as GBK, when it
// has one and the system, asked for it, finds this entry and no other under it.
std::optional<std::string> UniqueShortName(const std::wstring& folder, const wchar_t* longName) {
    WIN32_FIND_DATAW data{};
    const base::win32::UniqueFindHandle entry(::FindFirstFileExW(
        (folder + longName).c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0));
    if (!entry || data.cAlternateFileName[0] == L'\0') {
        return std::nullopt;
    }
    const std::wstring shortName = data.cAlternateFileName;
    const base::win32::UniqueFindHandle back(::FindFirstFileExW(
        (folder + shortName).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!back || std::wstring_view(data.cFileName) != longName ||
        ::FindNextFileW(back.Get(), &data)) {
        return std::nullopt;
    }
    return base::win32::NarrowExactly(shortName);
}

}  // namespace

void FindFiles(const std::string& pattern, const std::function<void(const FoundEntry&)>& onEntry) {
    const std::string_view namePattern = LastComponent(pattern);
    const std::wstring folder = base::win32::Widen(
        std::string_view(pattern).substr(0, pattern.size() - namePattern.size()));
    WIN32_FIND_DATAW data{};
    // Every kind of entry is asked for: folders, hidden and system entries match like files.
    const base::win32::UniqueFindHandle search(
        ::FindFirstFileExW(base::win32::Widen(pattern).c_str(), FindExInfoBasic, &data,
                           FindExSearchNameMatch, nullptr, 0));
    // No match and no folder both give no entries, as does a folder that cannot be searched.
    if (!search) {
        return;
    }
    do {
        if (IsDotEntry(data.cFileName)) {
            continue;
        }
        // The pattern sees the name as the store would: "?" never matches a letter of it.
        std::optional<std::string> name = base::win32::NarrowExactly(data.cFileName);
        if (!WildcardMatch(namePattern, name ? *name : base::win32::Narrow(data.cFileName))) {
            continue;
        }
        if (!name) {
            name = UniqueShortName(folder, data.cFileName);
            if (!name) {
                continue;
            }
        }
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        onEntry(FoundEntry{std::move(*name), isFolder});
    } while (::FindNextFileW(search.Get(), &data));
}

void RequireReadableFolder(const std::string& path) {
    const std::wstring folder = base::win32::Widen(path);
    const std::wstring_view separators = L"\\/";
    WIN32_FIND_DATAW data{};
    // A folder's search finds at least its "." entry; an empty path names the current folder.
    const base::win32::UniqueFindHandle search(::FindFirstFileExW(
        (folder.empty() || separators.find(folder.back()) != std::wstring_view::npos
             ? folder + L"*"
             : folder + L"\\*")
            .c_str(),
        FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!search) {
        // Only a drive's root folder has no "." entry, and then, empty, nothing to find.
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) {
            base::win32::ThrowSystemError("Cannot read folder \"" + path + "\"", code);
        }
    }
}

// Windows walks a path from its drive's root whatever is open: the folder is kept as a path. A
// doubled separator reads as one.
OpenFolder::OpenFolder(const std::string& path) : path_(path + "\\") {
    const DWORD attributes = ::GetFileAttributesW(base::win32::Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        base::win32::ThrowSystemError("Cannot read folder \"" + path + "\"", ::GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        base::win32::ThrowSystemError("Cannot read folder \"" + path + "\"", ERROR_DIRECTORY);
    }
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept = default;
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept = default;
OpenFolder::~OpenFolder() = default;

bool OpenFolder::HoldsFile(const std::string& name) const {
    const DWORD attributes = ::GetFileAttributesW(base::win32::Widen(path_ + name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform
