// A fresh, empty folder of its own under the system's temporary directory, removed with
// everything in it when the object goes: whatever a test or a benchmark writes lands there, and
// no two objects, of one process or of processes running side by side, share a folder.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace krv::test {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder as the system names it (no trailing separator).
    const std::filesystem::path& Path() const { return path_; }
    // The folder as a store path with a trailing backslash, as GetTempDir gives a folder.
    std::string StorePath() const;

    // Everything in the folder, subfolders included: each entry's path relative to the folder
    // ("/" between names) with its bytes (empty for a folder). Two snapshots compare equal when
    // nothing was created, removed or rewritten with other bytes in between.
    std::map<std::string, std::string> Content() const;

    // Points the variables that the system reads its temporary directory from (TMP and TEMP on
    // Windows, TMPDIR on POSIX) at folder, which need not exist, until this object goes; child
    // processes started meanwhile inherit them.
    void PointTempAt(const std::filesystem::path& folder);

  private:
    using NativeText = std::filesystem::path::string_type;

    std::filesystem::path path_;
    // Each variable as it was before the first PointTempAt (nothing: not set), restored at the
    // end.
    std::optional<std::vector<std::optional<NativeText>>> savedTemp_;
};

}  // namespace krv::test
