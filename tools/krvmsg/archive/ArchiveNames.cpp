#include "tools/krvmsg/archive/ArchiveNames.h"

#include <cstdio>

namespace krvmsg::archive {
namespace {

constexpr std::size_t kReadableLength = 40;

// 64-bit FNV-1a.
class Hash {
  public:
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            value_ = (value_ ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        }
    }
    std::uint64_t Value() const { return value_; }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325u;
};

}  // namespace

std::string CategoryPageName(int categoryNumber) {
    return "category-" + std::to_string(categoryNumber) + ".html";
}

std::string MessageFolderName(std::string_view bareName, std::uint64_t size,
                              std::int64_t modified) {
    std::string name;
    for (const char c : bareName.substr(0, bareName.rfind('.'))) {
        if (name.size() == kReadableLength) {
            break;
        }
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
        } else if (c >= 'A' && c <= 'Z') {
            name += static_cast<char>(c - 'A' + 'a');
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    Hash hash;
    hash.Add(bareName);
    // The separators keep ("ab", 1) apart from ("a", "b1").
    hash.Add(std::string_view("\0", 1));
    hash.Add(std::to_string(size));
    hash.Add(std::string_view("\0", 1));
    hash.Add(std::to_string(modified));
    hash.Add(std::string_view("\0", 1));
    hash.Add(std::to_string(kArchiveFormat));
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash.Value()));
    if (!name.empty() && name.back() != '-') {
        name += '-';
    }
    return name + digits;
}

}  // namespace krvmsg::archive
