#include "tools/krvmsg/archive/SearchPage.h"

#include "tools/krvmsg/archive/ArchiveNames.h"
#include "tools/krvmsg/archive/ArchivePages.h"

namespace krvmsg::archive {
namespace {

constexpr std::string_view kSearchTitle = "搜索信息";

}  // namespace

std::string SearchBox() {
    // A plain form: the pages that carry it run no script.
    std::string box = "<form class=\"search\" action=\"";
    box.append(kSearchPage)
        .append(
            "\" method=\"get\" role=\"search\"><input type=\"search\" name=\"q\" "
            "aria-label=\"")
        .append(kSearchTitle)
        .append("\" placeholder=\"")
        .append(kSearchTitle)
        .append("\"> <button type=\"submit\">搜索</button></form>\n");
    return box;
}

std::string SearchPage() {
    std::string page = PageStart(std::string(kSearchTitle));
    page.append("<p><a href=\"")
        .append(kIndexPage)
        .append("\">")
        .append(kProgramTitle)
        .append("</a></p>\n<h1>")
        .append(kSearchTitle)
        .append("</h1>\n<form id=\"search\" class=\"search\" action=\"")
        .append(kSearchPage)
        .append(
            "\" method=\"get\" role=\"search\"><input id=\"q\" type=\"search\" name=\"q\" "
            "autocomplete=\"off\" autofocus aria-label=\"")
        .append(kSearchTitle)
        .append("\" placeholder=\"")
        .append(kSearchTitle)
        .append(
            "\"></form>\n"
            // Replaced by the script as it starts: a page whose script the browser refuses
            // says so.
            "<p id=\"status\" class=\"status\">搜索需要浏览器运行本存档自带的脚本。</p>\n"
            "<p id=\"note\" class=\"note\"></p>\n"
            "<ol id=\"results\" class=\"results\"></ol>\n"
            "<p><button id=\"more\" type=\"button\" hidden>显示更多</button></p>\n"
            "<script src=\"")
        .append(kSearchScript)
        .append("\"></script>\n")
        .append(kPageEnd);
    return page;
}

}  // namespace krvmsg::archive
