#include "message_store/Categories.h"

#include <algorithm>

namespace krv {
namespace {

// The leaves are numbered from 1 without gaps.
constexpr int kLeafCount =
    static_cast<int>(std::count_if(kCategoryTable.begin(), kCategoryTable.end(),
                                   [](const auto& row) { return row.childCount == 0; }));

}  // namespace

void NumberCategoryLeaves(std::size_t nodeCount,
                          const std::function<bool(std::size_t)>& hasChildren,
                          const std::function<void(std::size_t, int)>& assign) {
    int number = 0;
    for (std::size_t i = 0; i < nodeCount; ++i) {
        if (!hasChildren(i)) {
            assign(i, ++number);
        }
    }
}

int MessageCategory(std::string_view fileName) {
    const std::size_t equals = fileName.find('=');
    if (equals == std::string_view::npos || equals == 0 || fileName.front() == '0') {
        return 0;
    }
    int number = 0;
    for (const char c : fileName.substr(0, equals)) {
        if (c < '0' || c > '9' || number > kLeafCount) {
            return 0;
        }
        number = number * 10 + (c - '0');
    }
    return number <= kLeafCount ? number : 0;
}

}  // namespace krv
