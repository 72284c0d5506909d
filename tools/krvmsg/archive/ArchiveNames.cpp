#include "tools/krvmsg/archive/ArchiveNames.h"

#include "base/Gbk.h"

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
    const std::string_view stem = bareName.substr(0, bareName.rfind('.'));
    // A double-byte character counts as one other character, whatever its trail byte.
    for (std::size_t at = 0, length; at < stem.size() && name.size() < kReadableLength;
         at += length) {
        length = base::GbkCharLength(stem, at);
        const char c = length == 1 ? stem[at] : '\0';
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
    std::string digits(16, '0');
    for (std::uint64_t value = hash.Value(), at = 16; at-- > 0; value >>= 4) {
        digits[at] = "0123456789abcdef"[value & 0xf];
    }
    if (!name.empty() && name.back() != '-') {
        name += '-';
    }
    return name + digits;
}

}  // namespace krvmsg::archive
