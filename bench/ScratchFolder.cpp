#include "bench/ScratchFolder.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace krv::bench {

ScratchFolder::ScratchFolder(std::string_view prefix) {
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; path_.empty(); ++attempt) {
        std::filesystem::path candidate =
            base / (std::string(prefix) + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
        } else if (attempt > 100) {
            throw std::runtime_error("no scratch folder could be made in " + base.string());
        }
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error) {
        std::fprintf(stderr, "could not remove the scratch folder %s: %s\n", path_.string().c_str(),
                     error.message().c_str());
    }
}

std::filesystem::path ScratchFolder::MakeFolder(std::string_view name) const {
    std::filesystem::path folder = path_ / name;
    std::filesystem::create_directory(folder);
    return folder;
}

}  // namespace krv::bench
