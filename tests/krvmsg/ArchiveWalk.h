// Walks an exported archive as a reader's browser would: from index.html along every local link
// and frame, so that a test sees which pages and files a reader reaches and whether they exist.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace krv::test {

struct ArchiveWalk {
    std::set<std::filesystem::path> pages;  // every .html page reached, index.html included
    std::set<std::filesystem::path> files;  // every other file linked (frames' pages)
    std::vector<std::string> missing;       // links whose target does not exist
};

// The local href and src values of one page, in document order, with HTML entities undone.
std::vector<std::string> LocalLinks(const std::string& html);

// Follows the archive's pages from root/index.html; links that leave the archive (a scheme such
// as http:) are not followed.
ArchiveWalk WalkArchive(const std::filesystem::path& root);

}  // namespace krv::test
