// The archive's search page, search.html at its root, and the script that runs it. The page is
// written in UTF-8 like every page of the archive; its script loads the search data (see
// SearchIndex.h) as GBK.
#pragma once

#include <string>
#include <string_view>

namespace krvmsg::archive {

inline constexpr char kSearchPage[] = "search.html";
inline constexpr char kSearchScript[] = "search.js";

// The page: a search box, the count of what it finds, the results and a button for more. What it
// shows comes from the script; without it, the page says in one line that it needs it.
std::string SearchPage();

// The bytes of search.js, carried in the tool.
std::string_view SearchScript();

// The box on the index and the category pages that opens the search page with its query.
std::string SearchBox();

}  // namespace krvmsg::archive
