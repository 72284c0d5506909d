#include "tests/support/ScratchFolder.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace krv::test {
namespace {

namespace fs = std::filesystem;
using NativeText = fs::path::string_type;

// What the system reads its temporary directory from.
#ifdef _WIN32
const NativeText kTempVariables[] = {L"TMP", L"TEMP"};
#else
const NativeText kTempVariables[] = {"TMPDIR"};
#endif

std::optional<NativeText> VariableValue(const NativeText& name) {
#ifdef _WIN32
    // _wputenv_s below keeps the C runtime's copy of the environment and the process's own alike.
    const wchar_t* value = _wgetenv(name.c_str());
#else
    const char* value = std::getenv(name.c_str());
#endif
    return value != nullptr ? std::optional<NativeText>(value) : std::nullopt;
}

void SetVariable(const NativeText& name, const std::optional<NativeText>& value) {
#ifdef _WIN32
    // An empty value removes the variable.
    _wputenv_s(name.c_str(), value ? value->c_str() : L"");
#else
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
#endif
}

// Gives the owner every right on path and on everything below it, so that nothing a test made
// read-only, or a folder it closed, keeps the scratch folder from going. Links are left alone:
// their targets may lie outside.
void OpenUp(const fs::path& path) {
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(path, ignored);
    if (fs::is_symlink(status)) {
        return;
    }
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    if (fs::is_directory(status)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(path, ignored)) {
            OpenUp(entry.path());
        }
    }
}

}  // namespace

ScratchFolder::ScratchFolder() {
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; path_.empty(); ++attempt) {
        const fs::path candidate = base / ("krv-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
        } else if (attempt > 100) {
            throw std::runtime_error("no scratch folder could be made");
        }
    }
}

ScratchFolder::~ScratchFolder() {
    if (savedTemp_) {
        for (std::size_t at = 0; at < std::size(kTempVariables); ++at) {
            SetVariable(kTempVariables[at], (*savedTemp_)[at]);
        }
    }
    std::error_code error;
    fs::remove_all(path_, error);
    if (error) {
        OpenUp(path_);
        fs::remove_all(path_, error);
    }
}

std::string ScratchFolder::StorePath() const {
    std::string path = path_.string();
    if (path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    return path;
}

std::map<std::string, std::string> ScratchFolder::Content() const {
    std::map<std::string, std::string> content;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        std::string bytes;
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        content[entry.path().lexically_relative(path_).generic_string()] = std::move(bytes);
    }
    return content;
}

void ScratchFolder::PointTempAt(const fs::path& folder) {
    if (!savedTemp_) {
        savedTemp_.emplace();
        for (const NativeText& name : kTempVariables) {
            savedTemp_->push_back(VariableValue(name));
        }
    }
    for (const NativeText& name : kTempVariables) {
        SetVariable(name, folder.native());
    }
}

}  // namespace krv::test
