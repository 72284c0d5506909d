// Runs `krvmsg export` as a process over scratch history folders and reads the archive it writes
// as a browser would: the pages, their links and the files they lead to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "message_store/MessageWriter.h"
#include "tests/krvmsg/ArchiveWalk.h"
#include "tests/krvmsg/ToolProcess.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using krv::test::ReadFile;
using krv::test::Result;
using krv::test::RunKrvmsg;
using krv::test::WalkArchive;

const std::string kNewsUtf8 = "新闻";
const std::string kNewsGbk = krv::test::Gbk(kNewsUtf8);

std::string Page(const std::string& title) {
    return "<html>\r\n<title>" + title + "</title>\r\n<body background=\"msgbg.gif\">" + title +
           "<img src=\"msgpic1.jpg\"></body></html>\r\n";
}

struct Row {
    std::string href;
    std::string caption;
    std::string title;  // as the page holds it, escaped
};

class KrvmsgExportTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(root_ / "history"); }

    fs::path History() const { return root_ / "history"; }
    fs::path Out() const { return root_ / "archive"; }

    void WriteMessage(const std::string& name, const std::string& title,
                      const std::string& link = "http://news.example.com/",
                      std::vector<std::string> pictures = {"picture one"}) const {
        std::ofstream(History() / name, std::ios::binary)
            << krv::PackMessage({link, Page(title), std::move(pictures)});
    }

    Result Export() const {
        return RunKrvmsg({"export", History().string(), Out().string()}, root_);
    }

    // The rows of a category page: message page, date caption, title.
    std::vector<Row> Rows(int category) const {
        static const std::regex kRow(
            R"re(<tr><td class="date"><a href="([^"]*)">([^<]*)</a></td>)re"
            R"re(<td><a class="title" href="[^"]*">([^<]*)</a>)re");
        const std::string page =
            ReadFile(Out() / ("category-" + std::to_string(category) + ".html"));
        std::vector<Row> rows;
        for (std::sregex_iterator it(page.begin(), page.end(), kRow), end; it != end; ++it) {
            rows.push_back({(*it)[1], (*it)[2], (*it)[3]});
        }
        return rows;
    }

    // The folder of the message page that a category page's row links.
    fs::path FolderOf(const Row& row) const { return (Out() / row.href).parent_path(); }

    // What `krvmsg list` prints for the category: caption and title of each line.
    std::vector<std::pair<std::string, std::string>> Listed(int category) const {
        const Result result =
            RunKrvmsg({"list", History().string(), std::to_string(category)}, root_);
        std::vector<std::pair<std::string, std::string>> lines;
        std::istringstream out(result.out);
        for (std::string line; std::getline(out, line);) {
            const std::size_t tab = line.find('\t');
            lines.emplace_back(line.substr(0, tab),
                               line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
        }
        return lines;
    }

    // Everything a test writes, removed at its end.
    const krv::test::ScratchFolder scratch_;
    const fs::path root_ = scratch_.Path();
};

TEST_F(KrvmsgExportTest, WritesTheTreeEachCategoryNewestFirstAndEachMessageWithItsPageSet) {
    WriteMessage("4=xyz20050601123045.msg", kNewsGbk, "http://news.example.com/1",
                 {"first picture", "second picture"});
    WriteMessage("4=xyz20070601123045.msg", "Second");
    WriteMessage("4=x.msg", "Short");
    WriteMessage("4=abc20070601123045b.msg", "Same caption, found later or earlier");
    fs::create_directory(History() / "4=abc20060101000000.msg");
    WriteMessage("3=xyz20090601123045.msg", "Industry");
    WriteMessage("44=xyz20090601123045.msg", "no category");
    WriteMessage("04=xyz20090601123045.msg", "no category either");
    WriteMessage("4=xyz20010101000000.MSG", "letter case of the extension does not matter");

    const Result result = Export();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");  // not a terminal: no progress
    EXPECT_EQ(result.out, "");
    const std::string index = ReadFile(Out() / "index.html");
    EXPECT_NE(
        index.find(
            "<a href=\"category-4.html\">病毒预警</a> <span class=\"count\">(6 messages)</span>"),
        std::string::npos)
        << index;
    EXPECT_NE(
        index.find(
            "<a href=\"category-3.html\">业界新闻</a> <span class=\"count\">(1 message)</span>"),
        std::string::npos);
    for (const int empty : {1, 2, 5, 6, 7}) {
        EXPECT_NE(index.find("<li class=\"leaf empty\"><a href=\"category-" +
                             std::to_string(empty) + ".html\">"),
                  std::string::npos)
            << empty;
    }

    // The same order as krvmsg list, equal captions included.
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Row& row : Rows(4)) {
        shown.emplace_back(row.caption, row.title);
    }
    EXPECT_EQ(shown, Listed(4));
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[4],
              (std::pair<std::string, std::string>("2005年06月01日 12:30:45", kNewsUtf8)));

    const fs::path folder = FolderOf(Rows(4)[4]);
    EXPECT_EQ(ReadFile(folder / "msgpic1.jpg"), "first picture");
    EXPECT_EQ(ReadFile(folder / "msgpic2.jpg"), "second picture");
    EXPECT_EQ(ReadFile(folder / "msgbg.gif"), ReadFile(BACKGROUND_GIF));
    // The frame's page declares GBK before anything else, whatever the page declares.
    const std::string framed = ReadFile(folder / "krvmsg.htm");
    EXPECT_EQ(framed.rfind("<meta charset=\"gbk\">", 0), 0u);
    EXPECT_NE(framed.find(Page(kNewsGbk)), std::string::npos);
    const std::string messagePage = ReadFile(folder / "index.html");
    EXPECT_NE(messagePage.find("<a href=\"http://news.example.com/1\""), std::string::npos);
    EXPECT_NE(messagePage.find("sandbox=\"allow-same-origin\""), std::string::npos);
    EXPECT_NE(messagePage.find("href=\"../../category-4.html\""), std::string::npos);

    // A matching folder is listed and has a page, but nothing to frame.
    const Row folderRow = Rows(4)[3];
    EXPECT_EQ(folderRow.caption, "2006年01月01日 00:00:00");
    EXPECT_EQ(folderRow.title, "");
    EXPECT_TRUE(fs::exists(FolderOf(folderRow) / "index.html"));
    EXPECT_FALSE(fs::exists(FolderOf(folderRow) / "krvmsg.htm"));

    const krv::test::ArchiveWalk walk = WalkArchive(Out());
    EXPECT_EQ(walk.missing, std::vector<std::string>());
    EXPECT_EQ(walk.pages.size(), 1u + 7u + 7u);
}

struct HostileCase {
    const char* name;
    std::string fileName;
    std::string title;      // GBK
    std::string link;       // GBK
    std::string forbidden;  // must appear in no page
    std::string expected;   // must appear on the message page
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class KrvmsgExportHostileTest : public KrvmsgExportTest,
                                public ::testing::WithParamInterface<HostileCase> {};

// Whatever a message's title, link or name holds, the archive's pages show it as text.
TEST_P(KrvmsgExportHostileTest, ShowsMessageTextsAsText) {
    const HostileCase& c = GetParam();
    WriteMessage(c.fileName, c.title, c.link);

    const Result result = Export();

    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<Row> rows = Rows(4);
    ASSERT_EQ(rows.size(), 1u);
    const std::string category = ReadFile(Out() / "category-4.html");
    const std::string message = ReadFile(FolderOf(rows[0]) / "index.html");
    EXPECT_EQ(category.find(c.forbidden), std::string::npos) << category;
    EXPECT_EQ(message.find(c.forbidden), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());
}

const std::string kName = "4=abc20050601123045.msg";

INSTANTIATE_TEST_SUITE_P(
    Export, KrvmsgExportHostileTest,
    ::testing::Values(
        HostileCase{"ScriptTitle", kName, "<script>alert(1)</script>", "http://x/", "<script>alert",
                    "<h1 class=\"title\">&lt;script&gt;alert(1)&lt;/script&gt;"},
        HostileCase{"TitleLeavingItsAttribute", kName, "\"><img src=x onerror=alert(1)>",
                    "http://x/", "<img src=x",
                    "title=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\""},
        HostileCase{"JavascriptLink", kName, "t", "javascript:alert(1)", "href=\"javascript",
                    "<span>javascript:alert(1)</span>"},
        HostileCase{"JavascriptLinkInCapitals", kName, "t", "JaVaScRiPt:alert(1)",
                    "href=\"JaVaScRiPt", "<span>JaVaScRiPt:alert(1)</span>"},
        HostileCase{"JavascriptLinkAfterABlank", kName, "t", " javascript:alert(1)",
                    "href=\" javascript", "<span> javascript:alert(1)</span>"},
        HostileCase{"DataLink", kName, "t", "data:text/html,<script>alert(1)</script>",
                    "<script>alert(1)", "<span>data:text/html,&lt;script&gt;"},
        HostileCase{"LinkLeavingItsAttribute", kName, "t", "http://x/\" onmouseover=\"alert(1)",
                    "\" onmouseover=\"alert(1)",
                    "<a href=\"http://x/&quot; onmouseover=&quot;alert(1)\""},
        HostileCase{"FileLinkIsClickable", kName, "t", "FILE:///c:/news.htm",
                    "<span>FILE:", "<a href=\"FILE:///c:/news.htm\""},
        HostileCase{"MarkupInTheFileName", "4=abc20050601123045<b>&\"'.msg", "t", "http://x/",
                    "<b>&\"'",
                    "<p class=\"file\">4=abc20050601123045&lt;b&gt;&amp;&quot;&#39;.msg"},
        HostileCase{"BytesThatAreNotGbk", kName, "a\x81\x20z", "http://x/", "a\x81",
                    "a\xef\xbf\xbd z"}),
    [](const auto& info) { return std::string(info.param.name); });

class KrvmsgExportNameTest : public KrvmsgExportTest,
                             public ::testing::WithParamInterface<std::string> {};

// Any name the client could write gives files of safe names, all inside the output folder.
TEST_P(KrvmsgExportNameTest, NamesEveryFileSafelyInsideTheOutputFolder) {
    WriteMessage(GetParam(), "t");

    const Result result = Export();

    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Rows(4).size(), 1u);
    static const std::regex kSafe("[a-z0-9-]{1,60}");
    for (const auto& entry : fs::recursive_directory_iterator(Out())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().parent_path() == Out() / "messages") {
            EXPECT_TRUE(std::regex_match(name, kSafe)) << name;
        } else {
            EXPECT_TRUE(std::regex_match(name, std::regex("[a-z0-9.-]+"))) << name;
        }
    }
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(root_)) {
        top.push_back(entry.path().filename().string());
    }
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"archive", "history", "stderr", "stdout"}));
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Export, KrvmsgExportNameTest,
                         ::testing::Values("4=abc20050601123045" + kNewsGbk + ".msg",
                                           "4=" + std::string(240, 'A') + ".msg",
                                           "4=abc20050601123045 %20#?&=;.msg",
                                           "4=..\\..\\abc20050601123045.msg", "4=...msg",
                                           "4=CON.msg", "4=" + kNewsGbk + ".msg"),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

TEST_F(KrvmsgExportTest, DamagedMessagesAreListedWithTheReadersErrorAndReported) {
    WriteMessage("5=xyz20050601123045.msg", "first");
    std::string cutPage = krv::PackMessage({"http://x/", Page("cut"), {}});
    cutPage.resize(cutPage.size() - 3);  // the page record now claims bytes beyond the end
    std::ofstream(History() / "5=xyz20060601123045.msg", std::ios::binary) << cutPage;
    std::string cutPicture = krv::PackMessage({"http://y/", Page("picture cut"), {"0123456789"}});
    cutPicture.resize(cutPicture.size() - 3);
    std::ofstream(History() / "5=xyz20070601123045.msg", std::ios::binary) << cutPicture;

    const Result result = Export();

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "krvmsg: 5=xyz20070601123045.msg: Stream read error\n"
              "krvmsg: 5=xyz20060601123045.msg: Stream read error\n");
    const std::vector<Row> rows = Rows(5);
    ASSERT_EQ(rows.size(), 3u);
    // The listing's reader stops at the title, so the window lists the title of the one whose
    // picture is damaged; the page whose own record is cut has none.
    EXPECT_EQ(rows[0].title, "picture cut");
    EXPECT_EQ(rows[1].title, "");
    EXPECT_EQ(rows[2].title, "first");
    const std::string category = ReadFile(Out() / "category-5.html");
    std::size_t notes = 0;
    for (std::size_t at = 0;
         (at = category.find("class=\"note\">Could not be read: Stream read error", at)) !=
         std::string::npos;
         ++at) {
        ++notes;
    }
    EXPECT_EQ(notes, 2u);
    for (const Row& row : {rows[0], rows[1]}) {
        const std::string page = ReadFile(FolderOf(row) / "index.html");
        EXPECT_NE(page.find("Could not be read: Stream read error"), std::string::npos);
        EXPECT_EQ(page.find("<iframe"), std::string::npos);
        EXPECT_FALSE(fs::exists(FolderOf(row) / "msgpic1.jpg"));
    }
    EXPECT_NE(ReadFile(FolderOf(rows[1]) / "index.html").find("http://x/"), std::string::npos);
    EXPECT_TRUE(fs::exists(FolderOf(rows[2]) / "krvmsg.htm"));
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());

    // Every export reports them, also one that finds nothing changed and writes nothing.
    const Result again = Export();
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, result.err);
}

// The times of change of every file of the archive.
std::map<fs::path, fs::file_time_type> Times(const fs::path& root) {
    std::map<fs::path, fs::file_time_type> times;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            times[entry.path()] = entry.last_write_time();
        }
    }
    return times;
}

// Sets every file of the archive back an hour, so that a rewrite shows even within one tick of
// the file system's clock.
void Age(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            fs::last_write_time(entry.path(), entry.last_write_time() - std::chrono::hours(1));
        }
    }
}

TEST_F(KrvmsgExportTest, ExportingAgainChangesNothingWhenNothingChanged) {
    WriteMessage("4=xyz20050601123045.msg", "one");
    WriteMessage("6=xyz20060601123045.msg", "two");
    ASSERT_EQ(Export().status, 0);
    Age(Out());
    const auto before = Times(Out());

    const Result result = Export();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Times(Out()), before);
}

// With nothing changed in the history folder the pages are not made again, unless one is
// missing or something else stands in the messages folder.
TEST_F(KrvmsgExportTest, ExportingAgainRestoresWhatIsMissingOrStray) {
    WriteMessage("4=xyz20050601123045.msg", "one");
    ASSERT_EQ(Export().status, 0);
    const std::string index = ReadFile(Out() / "index.html");
    const std::string category = ReadFile(Out() / "category-4.html");
    fs::remove(Out() / "index.html");
    fs::remove(Out() / "category-4.html");
    fs::create_directory(Out() / "messages" / "stray");

    const Result result = Export();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(Out() / "index.html"), index);
    EXPECT_EQ(ReadFile(Out() / "category-4.html"), category);
    EXPECT_FALSE(fs::exists(Out() / "messages" / "stray"));
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());
}

class KrvmsgExportRemovedTest : public KrvmsgExportTest,
                                public ::testing::WithParamInterface<std::string> {};

// A message's folder, or its page, deleted by hand is written again by the next export of an
// unchanged history; the other message's folder stays as it is.
TEST_P(KrvmsgExportRemovedTest, ExportingAgainWritesItAgain) {
    WriteMessage("4=xyz20050601123045.msg", "one");
    WriteMessage("4=xyz20060601123045.msg", "two");
    ASSERT_EQ(Export().status, 0);
    const std::vector<Row> rows = Rows(4);
    ASSERT_EQ(rows.size(), 2u);
    const std::string page = ReadFile(FolderOf(rows[0]) / "index.html");
    Age(Out());
    const auto otherTimes = Times(FolderOf(rows[1]));
    fs::remove_all(FolderOf(rows[0]) / GetParam());

    const Result result = Export();

    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Rows(4).size(), 2u);
    EXPECT_EQ(Rows(4)[0].href, rows[0].href);
    EXPECT_EQ(ReadFile(FolderOf(rows[0]) / "index.html"), page);
    EXPECT_TRUE(fs::exists(FolderOf(rows[0]) / "krvmsg.htm"));
    EXPECT_EQ(Times(FolderOf(rows[1])), otherTimes);
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Export, KrvmsgExportRemovedTest, ::testing::Values("", "index.html"),
                         [](const auto& info) {
                             return info.param.empty() ? std::string("TheFolder")
                                                       : std::string("ItsPage");
                         });

// The manifest is data from the disk: a folder it records under another name than the export's
// own is not used, whatever stands there, and its name reaches no page.
TEST_F(KrvmsgExportTest, ACraftedManifestPutsNoMarkupIntoAPage) {
    WriteMessage("4=xyz20050601123045.msg", "one");
    ASSERT_EQ(Export().status, 0);
    const std::vector<Row> rows = Rows(4);
    ASSERT_EQ(rows.size(), 1u);
    const std::string folder = FolderOf(rows[0]).filename().string();
    const std::string crafted = folder + "\"><img src=x onerror=alert(1)>";
    fs::copy(FolderOf(rows[0]), Out() / "messages" / crafted);
    std::string manifest = ReadFile(Out() / "archive-manifest.txt");
    manifest.replace(manifest.find(folder), folder.size(), crafted);
    std::ofstream(Out() / "archive-manifest.txt", std::ios::binary) << manifest;

    const Result result = Export();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(Out() / "category-4.html").find("<img"), std::string::npos);
    const std::vector<Row> after = Rows(4);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].href, rows[0].href);
    EXPECT_FALSE(fs::exists(Out() / "messages" / crafted));
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());
}

// A link that replaces a folder the export writes into, or a file it writes, leads nothing out of
// the output folder: the folder outside is neither written nor emptied.
struct LinkCase {
    const char* name;
    std::string link;   // inside the output folder; "F" stands for the message's folder
    bool folder;        // the link leads to a folder (else to a file)
    std::string error;  // what the export says, or empty when it goes on
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class KrvmsgExportLinkTest : public KrvmsgExportTest,
                             public ::testing::WithParamInterface<LinkCase> {};

std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files[fs::relative(entry.path(), root).string()] =
            entry.is_regular_file() ? ReadFile(entry.path()) : "folder";
    }
    return files;
}

TEST_P(KrvmsgExportLinkTest, NothingOutsideTheOutputFolderIsWrittenOrRemoved) {
    const LinkCase& c = GetParam();
    WriteMessage("4=xyz20050601123045.msg", "one");
    ASSERT_EQ(Export().status, 0);
    const fs::path folder = FolderOf(Rows(4)[0]);
    const fs::path outside = root_ / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "index.html") << "outside";
    std::ofstream(outside / "index.html.partial") << "outside partial";
    fs::create_directory(outside / "below");
    std::ofstream(outside / "below" / "file") << "below";
    const auto before = Tree(outside);
    const fs::path link = c.link == "F" ? folder : Out() / c.link;
    fs::remove_all(link);
    if (c.folder) {
        fs::create_directory_symlink(outside, link);
    } else {
        fs::create_symlink(outside / "index.html", link);
    }
    WriteMessage("4=xyz20060601123045.msg", "two");

    const Result result = Export();

    EXPECT_EQ(Tree(outside), before);
    if (!c.error.empty()) {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "krvmsg: " + c.error + " \"" + link.string() + "\". Not a directory\n");
        return;
    }
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Rows(4).size(), 2u);
    EXPECT_FALSE(fs::is_symlink(link)) << link;
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Export, KrvmsgExportLinkTest,
                         ::testing::Values(LinkCase{"MessagesFolder", "messages", true,
                                                    "Cannot create folder"},
                                           LinkCase{"MessageFolder", "F", true, ""},
                                           LinkCase{"PartialPage", "index.html.partial", false, ""},
                                           LinkCase{"Page", "category-4.html", false, ""},
                                           LinkCase{"Manifest", "archive-manifest.txt", false, ""},
                                           LinkCase{"StrayInMessages", "messages/stray", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The store's paths take a backslash for a separator, on every system: an output folder named
// with one is the same folder in every step of the export, the one below.
TEST_F(KrvmsgExportTest, AnOutputFolderWithABackslashIsTheFolderBelow) {
    WriteMessage("4=xyz20050601123045.msg", "one");
    fs::create_directory(root_ / "a");

    const Result result =
        RunKrvmsg({"export", History().string(), (root_ / "a").string() + "\\out"}, root_);

    EXPECT_EQ(result.status, 0) << result.err;
    const fs::path out = root_ / "a" / "out";
    EXPECT_EQ(WalkArchive(out).missing, std::vector<std::string>());
    EXPECT_EQ(WalkArchive(out).pages.size(), 1u + 7u + 1u);
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
    }
}

// Paths in errors are spelled as the system spells them: a UTF-8 name shows as it is.
TEST_F(KrvmsgExportTest, ErrorsNameUtf8PathsAsTheyAre) {
    const std::string missing = (root_ / "新闻").string();
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"export", missing, Out().string()}, "Cannot read folder \"" + missing + "/\". "},
        {{"export", History().string(), missing + "/out"},
         "Cannot create folder \"" + missing + "/out\". "}};
    for (const auto& [args, error] : cases) {
        const Result result = RunKrvmsg(args, root_);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind("krvmsg: " + error, 0), 0u) << result.err;
    }
}

TEST_F(KrvmsgExportTest, ExportingAgainAddsNewRemovesDeletedAndRewritesOnlyWhatChanged) {
    WriteMessage("4=xyz20050601123045.msg", "kept");
    WriteMessage("4=xyz20060601123045.msg", "deleted");
    WriteMessage("4=xyz20070601123045.msg", "changed before");
    ASSERT_EQ(Export().status, 0);
    const std::vector<Row> first = Rows(4);
    ASSERT_EQ(first.size(), 3u);
    Age(Out());
    const fs::path kept = FolderOf(first[2]);
    const auto keptTimes = Times(kept);

    fs::remove(History() / "4=xyz20060601123045.msg");
    WriteMessage("4=xyz20070601123045.msg", "changed after, and longer");
    WriteMessage("4=xyz20080601123045.msg", "added");
    WriteMessage("2=xyz20080601123045.msg", "added elsewhere");
    const Result result = Export();

    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<Row> second = Rows(4);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].title, "added");
    EXPECT_EQ(second[1].title, "changed after, and longer");
    EXPECT_EQ(second[2].title, "kept");
    EXPECT_EQ(Rows(2).size(), 1u);
    EXPECT_EQ(FolderOf(second[2]), kept);
    EXPECT_EQ(Times(kept), keptTimes);
    EXPECT_FALSE(fs::exists(FolderOf(first[1])));  // deleted
    EXPECT_FALSE(fs::exists(FolderOf(first[0])));  // the version before the change
    std::size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(Out() / "messages")) {
        EXPECT_EQ(entry.path().extension(), "") << entry.path();
        ++folders;
    }
    EXPECT_EQ(folders, 4u);
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());
}

TEST_F(KrvmsgExportTest, AnEmptyHistoryGivesEveryCategoryMarkedEmpty) {
    const Result result = Export();

    EXPECT_EQ(result.status, 0) << result.err;
    const std::string index = ReadFile(Out() / "index.html");
    std::size_t empty = 0;
    for (std::size_t at = 0; (at = index.find("(empty)", at)) != std::string::npos; ++at) {
        ++empty;
    }
    EXPECT_EQ(empty, 7u);
    EXPECT_NE(ReadFile(Out() / "category-7.html").find("No messages."), std::string::npos);
    EXPECT_EQ(WalkArchive(Out()).missing, std::vector<std::string>());
}

// On a terminal (here the one that script(1) gives it) the export shows how far it is, on one
// line that each step overwrites; elsewhere it shows nothing (see the tests above).
TEST_F(KrvmsgExportTest, ShowsItsProgressOnATerminal) {
    for (const char* name :
         {"4=xyz20050601123045.msg", "4=xyz20060601123045.msg", "6=xyz20060601123045.msg"}) {
        WriteMessage(name, "t");
    }
    const fs::path shown = root_ / "terminal";
    const std::string command = "script -qec \"'" KRVMSG_PATH "' export '" + History().string() +
                                "' '" + Out().string() + "'\" /dev/null >'" + shown.string() + "'";

    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string terminal = ReadFile(shown);
    EXPECT_NE(terminal.find("\rexported 1 of 3 messages\rexported 2 of 3 messages"),
              std::string::npos)
        << terminal;
    EXPECT_NE(terminal.find("\rexported 3 of 3 messages\r\n"), std::string::npos) << terminal;
}

// The folder search lists nothing for a folder it may not open: the export says so instead of
// writing an empty archive.
TEST_F(KrvmsgExportTest, RefusesAHistoryFolderThatCannotBeRead) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser reads every folder";
    }
    WriteMessage("4=xyz20050601123045.msg", "t");
    fs::permissions(History(), fs::perms::none);

    const Result result = Export();

    fs::permissions(History(), fs::perms::owner_all);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "krvmsg: Cannot read folder \"" + History().string() + "/\". Permission denied\n");
    EXPECT_FALSE(fs::exists(Out()));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;  // "H": the history folder, "R": the scratch root
    int status;
    std::string message;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class KrvmsgExportFailureTest : public KrvmsgExportTest,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(KrvmsgExportFailureTest, SaysWhatIsWrongInOneLine) {
    std::ofstream(root_ / "file") << "not a folder";
    std::vector<std::string> args = {"export"};
    for (const std::string& arg : GetParam().args) {
        args.push_back(arg.starts_with("H")   ? History().string() + arg.substr(1)
                       : arg.starts_with("R") ? root_.string() + arg.substr(1)
                                              : arg);
    }

    const Result result = RunKrvmsg(args, root_);

    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("krvmsg: " + GetParam().message, 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(fs::exists(root_ / "file"));
    EXPECT_TRUE(fs::is_directory(History()));
}

INSTANTIATE_TEST_SUITE_P(
    Export, KrvmsgExportFailureTest,
    ::testing::Values(
        FailureCase{"NoFolders", {}, 2, "export needs a history folder and an output folder"},
        FailureCase{"NoOutputFolder", {"H"}, 2, "export needs"},
        FailureCase{"ThreeFolders", {"H", "R/a", "R/b"}, 2, "export needs"},
        FailureCase{"EmptyOutputFolder", {"H", ""}, 2, "export needs"},
        FailureCase{"MissingHistory", {"R/absent", "R/out"}, 1, "Cannot read folder"},
        FailureCase{"HistoryIsAFile", {"R/file", "R/out"}, 1, "Cannot read folder"},
        FailureCase{"OutputBelowAMissingFolder", {"H", "R/absent/out"}, 1, "Cannot create folder"},
        FailureCase{"OutputIsAFile", {"H", "R/file"}, 1, "Cannot create folder"},
        FailureCase{"OutputHoldsOtherFiles", {"H", "R"}, 1, "Cannot export into"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
