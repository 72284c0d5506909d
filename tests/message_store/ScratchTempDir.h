// A fresh, empty folder that stands in for the system's temporary directory while it lives: the
// variables the system reads its temporary path from point there, and everything in it is
// removed at the end.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace krv::test {

class ScratchTempDir {
  public:
    ScratchTempDir();
    ~ScratchTempDir();
    ScratchTempDir(const ScratchTempDir&) = delete;
    ScratchTempDir& operator=(const ScratchTempDir&) = delete;

    // The folder as the system names it (no trailing separator).
    const std::filesystem::path& Path() const { return path_; }
    // The folder as a store path with a trailing backslash, as GetTempDir gives it.
    std::string StorePath() const;

    // Everything in the folder, subfolders included: each entry's path relative to the folder
    // ("/" between names) with its bytes (empty for a folder). Two snapshots compare equal when
    // nothing was created, removed or rewritten with other bytes in between.
    std::map<std::string, std::string> Content() const;

    // Points the temporary-path variables at another folder until the scratch folder ends.
    static void SetTempVariables(const std::string& value);

  private:
    std::filesystem::path path_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace krv::test
