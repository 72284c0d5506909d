// A fresh folder in the system's temporary directory for what a benchmark generates; it and
// everything in it are removed when the owner ends.
#pragma once

#include <filesystem>
#include <string_view>

namespace krv::bench {

class ScratchFolder {
  public:
    explicit ScratchFolder(std::string_view prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Creates a subfolder and returns its path.
    std::filesystem::path MakeFolder(std::string_view name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace krv::bench
