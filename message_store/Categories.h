// The fixed category tree. Its order and the numbering rule give each leaf the category number
// that prefixes the names of its message files, which the client that writes them relies on.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace krv {

struct CategoryRow {
    std::string_view caption;  // UTF-8
    int level;                 // 0 for a top-level node, 1 for a child of the last top-level node
    int childCount;
    int imageIndex;  // the same whether or not the node is selected
};

// The nodes in depth-first order: a parent, its children, then the parent's next sibling.
inline constexpr std::array<CategoryRow, 9> kCategoryTable{{
    {"Korvan官方信息", 0, 2, 0},
    {"Korvan合订本", 1, 0, 1},
    {"新书上市", 1, 0, 1},
    {"业界新闻", 0, 0, 0},
    {"病毒预警", 0, 0, 0},
    {"电子图书", 0, 0, 0},
    {"BBS精华贴", 0, 2, 0},
    {"技术类", 1, 0, 0},
    {"娱乐类", 1, 0, 0},
}};

// The numbering rule over nodeCount nodes in depth-first order: each node without children gets
// the next number, counting from 1; a node with children gets none and uses up no number. Each
// call counts afresh.
void NumberCategoryLeaves(std::size_t nodeCount,
                          const std::function<bool(std::size_t)>& hasChildren,
                          const std::function<void(std::size_t, int)>& assign);

// The category that lists a message file: the leaf whose search pattern "<number>=*.msg" takes
// the bare name, the number being written without sign or leading zeros; 0 for none. The name
// is taken to end in ".msg".
int MessageCategory(std::string_view fileName);

}  // namespace krv
