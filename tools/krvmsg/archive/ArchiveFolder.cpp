#include "tools/krvmsg/archive/ArchiveFolder.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/Platform.h"
#include "tools/krvmsg/archive/ArchiveNames.h"

namespace krvmsg::archive {
namespace {

namespace fs = std::filesystem;

void Check(const std::error_code& error, const char* what, const fs::path& path) {
    if (error) {
        throw platform::Error(std::string(what) + " \"" + platform::StorePath(path) + "\". " +
                              error.message());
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

ArchiveFolder::ArchiveFolder(const std::string& root)
    : root_(platform::FileSystemPath(root)), messages_(root_ / kMessagesFolder) {
    CreateFolder(root_);
    // An export removes what it no longer needs: it claims a folder of its own, new or empty,
    // with its manifest before anything else, and works in no other.
    std::error_code error;
    if (!Has(kManifestFile)) {
        if (!fs::is_empty(root_, error) || error) {
            throw platform::Error("Cannot export into \"" + platform::StorePath(root_) +
                                  "\": it holds files but no archive");
        }
        Publish(kManifestFile, {});
    }
    // A link in place of the messages folder would lead the writes out of the output folder.
    if (fs::is_symlink(messages_, error)) {
        Check(std::make_error_code(std::errc::not_a_directory), "Cannot create folder", messages_);
    }
    CreateFolder(messages_);
    openMessages_.emplace(platform::StorePath(messages_));
}

void ArchiveFolder::Change(Step step, const fs::path& path) {
    const std::lock_guard lock(changeLock_);
    if (beforeChange) {
        beforeChange(step, path);
    }
}

std::optional<std::string> ArchiveFolder::Read(std::string_view name) const {
    const fs::path path = root_ / name;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return platform::ReadWholeFile(platform::StorePath(path));
}

bool ArchiveFolder::Holds(const fs::path& path, std::string_view bytes) const {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != bytes.size() || error) {
        return false;
    }
    const std::string name = platform::StorePath(path);
    platform::InputFile file(name);
    char piece[64 * 1024];
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t got = file.ReadAt(at, piece, std::min(sizeof piece, bytes.size() - at));
        if (got == 0 || bytes.substr(at, got) != std::string_view(piece, got)) {
            return false;
        }
        at += got;
    }
    return true;
}

bool ArchiveFolder::Publish(std::string_view name, std::string_view bytes) {
    const fs::path path = root_ / name;
    if (Holds(path, bytes)) {
        return false;
    }
    WriteWhole(path, bytes);
    return true;
}

void ArchiveFolder::PublishUnlinked(std::string_view name, std::string_view bytes) {
    const fs::path path = root_ / name;
    Change(Step::WriteFile, path);
    // Anything in the way, a link among them, is left to Publish, which replaces it.
    if (!platform::WriteNewFile(platform::StorePath(path), bytes)) {
        Publish(name, bytes);
    }
}

void ArchiveFolder::WriteWhole(const fs::path& path, std::string_view bytes) {
    fs::path partial = path;
    partial += kPartialSuffix;
    const auto writeNew = [&] {
        Change(Step::WriteFile, partial);
        return platform::WriteNewFile(platform::StorePath(partial), bytes);
    };
    // A partial file that an interruption left, or a link put there, goes first: the write
    // follows no link out of the output folder.
    if (!writeNew()) {
        RemoveTree(partial);
        if (!writeNew()) {
            Check(std::make_error_code(std::errc::file_exists), "Cannot create file", partial);
        }
    }
    Change(Step::Rename, path);
    std::error_code error;
    fs::rename(partial, path, error);
    Check(error, "Cannot create file", path);
}

void ArchiveFolder::Write(const fs::path& path, std::string_view bytes) {
    Change(Step::WriteFile, path);
    platform::WriteWholeFile(platform::StorePath(path), bytes);
}

ArchiveFolder::MessagesListing ArchiveFolder::ListMessages() const {
    MessagesListing listing;
    for (const fs::directory_entry& entry : fs::directory_iterator(messages_)) {
        // A link is no folder of the archive's, wherever it leads.
        if (entry.is_directory() && !entry.is_symlink()) {
            listing.folders.insert(entry.path().filename().string());
        } else {
            ++listing.others;
        }
    }
    return listing;
}

bool ArchiveFolder::Has(std::string_view name) const {
    std::error_code error;
    return fs::is_regular_file(root_ / name, error);
}

void ArchiveFolder::MakeFolder(std::string_view name) {
    const fs::path path = root_ / name;
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error))) {
        return;
    }
    // A file or a link in its place goes: nothing is written through a link.
    RemoveTree(path);
    Change(Step::CreateFolder, path);
    CreateFolder(path);
}

void ArchiveFolder::RemoveFilesBut(std::string_view folder,
                                   const std::function<bool(std::string_view name)>& keep) {
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / folder)) {
        if (!keep(entry.path().filename().string())) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::path& path : stale) {
        RemoveTree(path);
    }
}

ArchiveFolder::NewFolder::NewFolder(ArchiveFolder& archive, fs::path path)
    : archive_(archive), path_(std::move(path)) {}

ArchiveFolder::NewFolder ArchiveFolder::BeginMessageFolder(const std::string& name) {
    NewFolder folder(*this, messages_ / name);
    Change(Step::CreateFolder, folder.path_);
    std::error_code error;
    if (!fs::create_directory(folder.path_, error)) {
        // What stands there is no folder of a message kept: an interrupted export left it
        // incomplete, or it was another message's.
        RemoveTree(folder.path_);
        Change(Step::CreateFolder, folder.path_);
        CreateFolder(folder.path_);
    }
    return folder;
}

bool ArchiveFolder::IsComplete(const std::string& folder, std::string_view lastFile) const {
    return openMessages_->HoldsFile(folder + "\\" + std::string(lastFile));
}

void ArchiveFolder::NewFolder::Add(std::string_view name, std::string_view bytes) {
    archive_.Write(path_ / name, bytes);
}

void ArchiveFolder::NewFolder::AddShared(std::string_view name, std::string_view sharedName,
                                         std::string_view bytes) {
    const fs::path path = path_ / name;
    archive_.Change(Step::WriteFile, path);
    std::error_code error;
    fs::create_hard_link(archive_.root_ / sharedName, path, error);
    if (error) {
        platform::WriteWholeFile(platform::StorePath(path), bytes);
    }
}

void ArchiveFolder::NewFolder::Complete(std::string_view name, std::string_view bytes) {
    archive_.WriteWhole(path_ / name, bytes);
}

void ArchiveFolder::RemoveTree(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) {
        return;
    }
    Change(Step::Remove, path);
    fs::remove_all(path, error);
    Check(error, "Cannot remove", path);
}

void ArchiveFolder::RemoveAllBut(const std::unordered_set<std::string_view>& keep) {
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
