#include <stdexcept>

#include "base/win32/SystemError.h"
#include "base/win32/WideText.h"
#include "bench/PlainCalls.h"

#include <windows.h>

namespace krv::bench {
namespace {

// Views only in the parameters: nothing may run between the failing call and GetLastError.
[[noreturn]] void Fail(std::string_view what, NativeStringView path = {}) {
    const DWORD code = ::GetLastError();
    throw std::runtime_error(std::string(what) + " " + base::win32::Narrow(path) + ": " +
                             base::win32::SystemReason(code));
}

bool IsDotEntry(std::wstring_view name) {
    return name == L"." || name == L"..";
}

}  // namespace

NativeString Native(std::string_view ascii) {
    return NativeString(ascii.begin(), ascii.end());
}

NativeString NativeFolder(const std::filesystem::path& folder) {
    return (folder / "").native();
}

std::string StoreFolder(const std::filesystem::path& folder) {
    return base::win32::Narrow(NativeFolder(folder));
}

PlainReader::PlainReader(const NativeString& path)
    : file_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (!file_) {
        Fail("cannot open", path);
    }
}

std::size_t PlainReader::Read(char* into, std::size_t count) {
    DWORD read = 0;
    if (!::ReadFile(file_.Get(), into, static_cast<DWORD>(count), &read, nullptr)) {
        Fail("cannot read");
    }
    return read;
}

std::size_t PlainReader::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file_.Get(), &size)) {
        Fail("cannot tell the size of a file");
    }
    return static_cast<std::size_t>(size.QuadPart);
}

void WritePlainFile(const NativeString& path, std::span<const char> bytes) {
    const base::win32::UniqueFileHandle file(::CreateFileW(
        path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Fail("cannot create", path);
    }
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr)) {
            Fail("cannot write", path);
        }
        bytes = bytes.subspan(written);
    }
}

void ForEachMessageName(const NativeString& folder, std::string_view category,
                        const std::function<void(NativeStringView name)>& onName) {
    const NativeString pattern = folder + Native(category) + L"=*.msg";
    WIN32_FIND_DATAW data{};
    const base::win32::UniqueFindHandle search(::FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!search) {
        Fail("cannot search", pattern);
    }
    do {
        if (!IsDotEntry(data.cFileName) &&
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            onName(data.cFileName);
        }
    } while (::FindNextFileW(search.Get(), &data));
}

}  // namespace krv::bench
