#include "tools/krvmsg/archive/ArchiveFolder.h"

#include <system_error>

#include "platform/Platform.h"
#include "tools/krvmsg/archive/ArchiveNames.h"

namespace krvmsg::archive {
namespace {

namespace fs = std::filesystem;

void Check(const std::error_code& error, const char* what, const fs::path& path) {
    if (error) {
        throw platform::Error(std::string(what) + " \"" + path.string() + "\". " + error.message());
    }
}

void CreateFolder(const fs::path& path) {
    std::error_code error;
    if (!fs::create_directory(path, error) && !error && !fs::is_directory(path, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    Check(error, "Cannot create folder", path);
}

bool IsPartial(const fs::path& path) {
    return path.extension() == kPartialSuffix;
}

}  // namespace

ArchiveFolder::ArchiveFolder(fs::path root)
    : root_(std::move(root)), messages_(root_ / kMessagesFolder) {
    CreateFolder(root_);
    // A link in place of the messages folder would lead the writes out of the output folder.
    std::error_code error;
    if (fs::is_symlink(messages_, error)) {
        Check(std::make_error_code(std::errc::not_a_directory), "Cannot create folder", messages_);
    }
    CreateFolder(messages_);
}

void ArchiveFolder::Change(const fs::path& path) {
    if (beforeChange) {
        beforeChange(path);
    }
}

std::optional<std::string> ArchiveFolder::Read(std::string_view name) const {
    const fs::path path = root_ / name;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return platform::ReadWholeFile(path.string());
}

bool ArchiveFolder::Publish(std::string_view name, std::string_view bytes) {
    if (Read(name) == bytes) {
        return false;
    }
    const fs::path path = root_ / name;
    fs::path partial = path;
    partial += kPartialSuffix;
    Change(partial);
    platform::WriteWholeFile(partial.string(), bytes);
    Change(path);
    std::error_code error;
    fs::rename(partial, path, error);
    Check(error, "Cannot create file", path);
    return true;
}

std::set<std::string> ArchiveFolder::MessageFolders() const {
    std::set<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(messages_)) {
        if (!IsPartial(entry.path()) && entry.is_directory()) {
            folders.insert(entry.path().filename().string());
        }
    }
    return folders;
}

ArchiveFolder::NewFolder::NewFolder(ArchiveFolder& archive, std::string name)
    : archive_(archive), name_(std::move(name)), partial_(archive.messages_ / name_) {
    partial_ += kPartialSuffix;
}

ArchiveFolder::NewFolder ArchiveFolder::BeginMessageFolder(std::string name) {
    NewFolder folder(*this, std::move(name));
    RemoveTree(folder.partial_);
    Change(folder.partial_);
    CreateFolder(folder.partial_);
    return folder;
}

void ArchiveFolder::NewFolder::Add(std::string_view name, std::string_view bytes) {
    const fs::path path = partial_ / name;
    archive_.Change(path);
    platform::WriteWholeFile(path.string(), bytes);
}

void ArchiveFolder::NewFolder::Commit() {
    const fs::path path = archive_.messages_ / name_;
    // Only a folder that no page links is ever replaced: one left by an interrupted export.
    archive_.RemoveTree(path);
    archive_.Change(path);
    std::error_code error;
    fs::rename(partial_, path, error);
    Check(error, "Cannot create folder", path);
}

void ArchiveFolder::RemoveTree(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) {
        return;
    }
    Change(path);
    fs::remove_all(path, error);
    Check(error, "Cannot remove", path);
}

void ArchiveFolder::RemoveAllBut(const std::set<std::string>& keep) {
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(messages_)) {
        if (!keep.contains(entry.path().filename().string())) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
        if (IsPartial(entry.path())) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::path& path : stale) {
        RemoveTree(path);
    }
}

}  // namespace krvmsg::archive
