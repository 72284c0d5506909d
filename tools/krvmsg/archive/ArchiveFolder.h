// The output folder of an export, changed only in steps that leave a readable archive behind:
// a page or the manifest is written under a partial name and renamed into place, so that it
// appears only whole; a message's folder is complete once its page is in it, which comes last;
// what no page links any more is removed last. An export that stops at any point, even in the
// middle of a write, leaves every page it had linking files that exist. Nothing is written or
// removed through a link: the export stays inside the output folder.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/Platform.h"

namespace krvmsg::archive {

class ArchiveFolder {
  public:
    // Opens the output folder, a store path, and creates it when missing (never a folder above
    // it), with its messages folder. Raises `Cannot create folder "<path>". <reason>` when it
    // cannot or when the messages folder is a link, and refuses a folder that holds files but no
    // archive (no manifest).
    explicit ArchiveFolder(const std::string& root);

    // A change to the disk.
    enum class Step { CreateFolder, WriteFile, Rename, Remove };
    // Called with each change and the path it changes (a rename's target) before it is made,
    // one call at a time also when messages are written side by side. Tests stop an export
    // there, as an interruption would, or cut a file short as a crash in its write would.
    std::function<void(Step, const std::filesystem::path&)> beforeChange;

    // Where a file of that name under the output folder lies, for a file that the export keeps
    // there for a while under a partial name.
    std::filesystem::path PathOf(std::string_view name) const { return root_ / name; }

    // The bytes of a file of the folder; nothing when there is no such file.
    std::optional<std::string> Read(std::string_view name) const;

    // Replaces the file in one step, unless it holds these bytes already (compared piece by
    // piece, never read whole); true when written.
    bool Publish(std::string_view name, std::string_view bytes);
    // Publish for a file that nothing in place reads while no file of its name stands (the
    // search's text files, which the search in place finds only where it wrote them): where
    // nothing stands, it is written under its own name at once, without a partial file. Cut
    // short by an interruption, it differs from what the next export writes there.
    void PublishUnlinked(std::string_view name, std::string_view bytes);

    // What the messages folder holds: the message folders in place, and how many other entries
    // (strays, links among them) stand beside them. A folder that an interruption left may be
    // incomplete.
    struct MessagesListing {
        std::unordered_set<std::string> folders;
        std::size_t others = 0;
    };
    MessagesListing ListMessages() const;

    // True when the folder holds a file of that name.
    bool Has(std::string_view name) const;

    // Creates a folder of that name under the output folder, where there is none; a file or a
    // link of that name is removed first.
    void MakeFolder(std::string_view name);
    // Removes every file of the folder of that name under the output folder whose own name keep
    // refuses.
    void RemoveFilesBut(std::string_view folder,
                        const std::function<bool(std::string_view name)>& keep);

    // A message's folder while it is written.
    class NewFolder {
      public:
        void Add(std::string_view name, std::string_view bytes);
        // The same file as the output folder's sharedName, which holds bytes: a hard link to it
        // where the file system allows one (a link costs less than a file), else a copy.
        void AddShared(std::string_view name, std::string_view sharedName, std::string_view bytes);
        // Writes the file that completes the folder, after everything else; it appears only
        // whole.
        void Complete(std::string_view name, std::string_view bytes);

      private:
        friend class ArchiveFolder;
        NewFolder(ArchiveFolder& archive, std::filesystem::path path);

        ArchiveFolder& archive_;
        std::filesystem::path path_;
    };

    // Starts the folder of one message under its own name, in place of anything of that name.
    NewFolder BeginMessageFolder(const std::string& name);
    // True when the message's folder holds the file that completes it.
    bool IsComplete(const std::string& folder, std::string_view lastFile) const;

    // Removes every entry of the messages folder that keep does not name (earlier versions,
    // deleted messages, folders an interruption left) and the partial files of the output
    // folder.
    void RemoveAllBut(const std::unordered_set<std::string_view>& keep);

  private:
    void Change(Step step, const std::filesystem::path& path);
    void Write(const std::filesystem::path& path, std::string_view bytes);
    // Writes under the partial name, then renames into place.
    void WriteWhole(const std::filesystem::path& path, std::string_view bytes);
    bool Holds(const std::filesystem::path& path, std::string_view bytes) const;
    void RemoveTree(const std::filesystem::path& path);

    std::filesystem::path root_;
    std::filesystem::path messages_;
    // An export that keeps its messages asks of every one whether its folder is whole.
    std::optional<platform::OpenFolder> openMessages_;
    std::mutex changeLock_;
};

}  // namespace krvmsg::archive
