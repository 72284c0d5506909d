#include "tools/krvmsg/archive/ArchivePages.h"

#include <cctype>

#include "message_store/Categories.h"
#include "message_store/HistoryFolder.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"
#include "tools/krvmsg/archive/ArchiveNames.h"
#include "tools/krvmsg/archive/HtmlText.h"

namespace krvmsg::archive {
namespace {

// The archive's pages only link each other and the frame; none of them runs a script. "file:"
// stands beside 'self' for the browsers in which a local page has no origin of its own to match.
constexpr std::string_view kOwnPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; frame-src 'self' file:; "
    "img-src 'self' file:; base-uri 'none'; form-action 'none'";

// What the message's page may do in its frame: show pictures and styles from its own folder (on
// the local disk at most), and nothing from the network.
constexpr std::string_view kFramePolicy =
    "default-src 'none'; img-src 'self' file: data:; style-src 'self' file: 'unsafe-inline'; "
    "font-src 'self' file: data:; media-src 'self' file:; base-uri 'none'; form-action 'none'";

constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:1em 2em}"
    "table{border-collapse:collapse}td,th{padding:.2em .8em;text-align:left}"
    ".empty{color:#888}.note{color:#b00}"
    "iframe.message{width:100%;height:75vh;border:1px solid #888}";

// The window's caption and the status line's label, in the archive's UTF-8.
constexpr std::string_view kProgramTitle = "《KorvanWisplet》信息管理器";
constexpr std::string_view kLinkLabel = "连接地址：";

std::string_view CategoryCaption(int categoryNumber) {
    const std::vector<int> numbers = CategoryRowNumbers();
    for (std::size_t row = 0; row < numbers.size(); ++row) {
        if (numbers[row] == categoryNumber) {
            return krv::kCategoryTable[row].caption;
        }
    }
    return {};
}

// Everything up to and with <body>; title is escaped UTF-8.
std::string PageStart(std::string_view title) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n";
    page.append("<meta http-equiv=\"Content-Security-Policy\" content=\"")
        .append(kOwnPolicy)
        .append("\">\n<meta name=\"referrer\" content=\"no-referrer\">\n<title>")
        .append(title)
        .append("</title>\n<style>")
        .append(kStyle)
        .append("</style>\n</head>\n<body>\n");
    return page;
}

std::string MessageCount(int messages) {
    if (messages == 0) {
        return "empty";
    }
    return std::to_string(messages) + (messages == 1 ? " message" : " messages");
}

}  // namespace

std::vector<int> CategoryRowNumbers() {
    std::vector<int> numbers(krv::kCategoryTable.size(), 0);
    krv::NumberCategoryLeaves(
        krv::kCategoryTable.size(),
        [](std::size_t row) { return krv::kCategoryTable[row].childCount > 0; },
        [&](std::size_t row, int number) { numbers[row] = number; });
    return numbers;
}

std::string IndexPage(const std::vector<CategoryCount>& counts) {
    std::string page = PageStart(std::string(kProgramTitle));
    page.append("<h1>").append(kProgramTitle).append("</h1>\n<ul class=\"tree\">\n");
    const std::vector<int> numbers = CategoryRowNumbers();
    for (std::size_t row = 0; row < numbers.size(); ++row) {
        const krv::CategoryRow& node = krv::kCategoryTable[row];
        const std::string caption = EscapeHtml(node.caption);
        const bool lastChild = node.level == 1 && (row + 1 == numbers.size() ||
                                                   krv::kCategoryTable[row + 1].level == 0);
        if (node.childCount > 0) {
            page.append("<li class=\"group\">").append(caption).append("\n<ul>\n");
            continue;
        }
        const int messages = numbers[row] <= static_cast<int>(counts.size())
                                 ? counts[static_cast<std::size_t>(numbers[row] - 1)].messages
                                 : 0;
        page.append(messages == 0 ? "<li class=\"leaf empty\">" : "<li class=\"leaf\">")
            .append("<a href=\"")
            .append(CategoryPageName(numbers[row]))
            .append("\">")
            .append(caption)
            .append("</a> <span class=\"count\">(")
            .append(MessageCount(messages))
            .append(")</span></li>\n");
        if (lastChild) {
            page.append("</ul>\n</li>\n");
        }
    }
    page.append("</ul>\n").append(kPageEnd);
    return page;
}

std::string CategoryPage(int categoryNumber, const std::vector<const ArchivedMessage*>& messages) {
    const std::string caption = EscapeHtml(CategoryCaption(categoryNumber));
    std::string page = PageStart(caption);
    page.append("<p><a href=\"")
        .append(kIndexPage)
        .append("\">")
        .append(kProgramTitle)
        .append("</a></p>\n<h1>")
        .append(caption)
        .append("</h1>\n");
    if (messages.empty()) {
        page.append("<p class=\"empty\">No messages.</p>\n").append(kPageEnd);
        return page;
    }
    // Room for every row at once: a page of many messages grows by no copy of itself.
    std::size_t room = page.size() + 1024;
    for (const ArchivedMessage* message : messages) {
        room += 160 + 2 * (message->folder.size() + message->title.size());
    }
    page.reserve(room);
    page.append("<table>\n<thead><tr><th>Date</th><th>Title</th></tr></thead>\n<tbody>\n");
    for (const ArchivedMessage* message : messages) {
        // The folder's name comes from the manifest on the disk: escaped like any text.
        const std::string href =
            EscapeHtml(std::string(kMessagesFolder) + "/" + message->folder + "/" + kMessagePage);
        page.append("<tr><td class=\"date\"><a href=\"")
            .append(href)
            .append("\">")
            .append(HtmlFromGbk(krv::MessageDateCaption(message->fileName)))
            .append("</a></td><td><a class=\"title\" href=\"")
            .append(href)
            .append("\">")
            .append(HtmlFromGbk(message->title))
            .append("</a>");
        if (!message->readError.empty()) {
            page.append(" <span class=\"note\">Could not be read: ")
                .append(HtmlFromGbk(message->readError))
                .append("</span>");
        }
        page.append("</td></tr>\n");
    }
    page.append("</tbody>\n</table>\n").append(kPageEnd);
    return page;
}

std::string MessagePage(int categoryNumber, const ArchivedMessage& message, std::string_view link,
                        bool hasPageSet) {
    const std::string title = HtmlFromGbk(message.title);
    const std::string caption = HtmlFromGbk(krv::MessageDateCaption(message.fileName));
    std::string page = PageStart(title.empty() ? caption : title);
    page.append("<p><a href=\"../../")
        .append(kIndexPage)
        .append("\">")
        .append(kProgramTitle)
        .append("</a> &gt; <a class=\"category\" href=\"../../")
        .append(CategoryPageName(categoryNumber))
        .append("\">")
        .append(EscapeHtml(CategoryCaption(categoryNumber)))
        .append("</a></p>\n<h1 class=\"title\">")
        .append(title)
        .append("</h1>\n<p class=\"date\">")
        .append(caption)
        .append("</p>\n<p class=\"file\">")
        .append(HtmlFromGbk(message.fileName))
        .append("</p>\n<p class=\"link\">")
        .append(kLinkLabel);
    const std::string shownLink = HtmlFromGbk(link);
    if (IsClickableLink(link)) {
        page.append("<a href=\"")
            .append(shownLink)
            .append("\" rel=\"noopener noreferrer\">")
            .append(shownLink)
            .append("</a>");
    } else {
        page.append("<span>").append(shownLink).append("</span>");
    }
    page.append("</p>\n");
    if (!message.readError.empty()) {
        page.append("<p class=\"note\">Could not be read: ")
            .append(HtmlFromGbk(message.readError))
            .append("</p>\n");
    }
    if (hasPageSet) {
        // The sandbox lets the frame run no script, open no window, submit no form and navigate
        // no page but its own. It keeps the page's own origin only because a browser loads no
        // file beside the page (pictures, background) for a page without one; with no script
        // running, that origin gives the page nothing else.
        page.append("<iframe class=\"message\" src=\"")
            .append(krv::kPageFileName)
            .append("\" sandbox=\"allow-same-origin\" referrerpolicy=\"no-referrer\" title=\"")
            .append(title)
            .append("\"></iframe>\n");
    }
    page.append(kPageEnd);
    return page;
}

std::string FramedPage(std::string_view pageGbk) {
    std::string_view doctype;
    const std::size_t start = pageGbk.find_first_not_of(" \t\r\n\f");
    constexpr std::string_view kDoctype = "<!doctype";
    if (start != std::string_view::npos && pageGbk.size() - start >= kDoctype.size()) {
        bool isDoctype = true;
        for (std::size_t i = 0; i < kDoctype.size(); ++i) {
            isDoctype = isDoctype &&
                        std::tolower(static_cast<unsigned char>(pageGbk[start + i])) == kDoctype[i];
        }
        const std::size_t end = pageGbk.find('>', start);
        // Only a doctype of usual length: the browser looks for the charset in the first
        // kilobyte.
        if (isDoctype && end != std::string_view::npos && end < 512) {
            doctype = pageGbk.substr(0, end + 1);
        }
    }
    // The first charset declaration decides: the page's own, further on, is not looked at.
    std::string framed(doctype);
    framed.append("<meta charset=\"gbk\"><meta http-equiv=\"Content-Security-Policy\" content=\"")
        .append(kFramePolicy)
        .append("\">")
        .append(pageGbk.substr(doctype.size()));
    return framed;
}

}  // namespace krvmsg::archive
