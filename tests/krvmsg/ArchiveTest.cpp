// The archive's modules in the test's own process: its names, its escaping, its manifest, the
// page made for the frame, and an export stopped at every one of its steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "message_store/MessageWriter.h"
#include "tests/krvmsg/ArchiveWalk.h"
#include "tests/krvmsg/ToolProcess.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"
#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ArchiveManifest.h"
#include "tools/krvmsg/archive/ArchiveNames.h"
#include "tools/krvmsg/archive/ArchiveNavigation.h"
#include "tools/krvmsg/archive/ArchivePages.h"
#include "tools/krvmsg/archive/ExportHistory.h"
#include "tools/krvmsg/archive/ExportPlan.h"
#include "tools/krvmsg/archive/HtmlText.h"

namespace {

namespace fs = std::filesystem;
using namespace krvmsg::archive;
using krv::test::Gbk;

struct NameCase {
    const char* name;
    std::string bareName;
    std::string readable;  // what the folder name starts with
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class MessageFolderNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(MessageFolderNameTest, KeepsSafeReadableCharactersAndAHash) {
    const std::string name = MessageFolderName(GetParam().bareName, 20480, 1234567890);
    EXPECT_TRUE(std::regex_match(name, std::regex("[a-z0-9-]{16,57}"))) << name;
    EXPECT_EQ(name.rfind(GetParam().readable, 0), 0u) << name;
    EXPECT_TRUE(std::regex_match(name.substr(name.size() - 16), std::regex("[0-9a-f]{16}")));
}

INSTANTIATE_TEST_SUITE_P(
    Archive, MessageFolderNameTest,
    ::testing::Values(NameCase{"WellFormed", "3=xyz20050601123045.msg", "3-xyz20050601123045-"},
                      NameCase{"CapitalLetters", "4=ABC20050601123045.MSG", "4-abc20050601123045-"},
                      NameCase{"PathAndMarkupCharacters", "4=../../x\\y<>&\"'%20.msg", "4-x-y-20-"},
                      NameCase{"Chinese", Gbk("4=新闻20050601.msg"), "4-20050601-"},
                      NameCase{"ChineseOnly", Gbk("新闻.msg"), ""},
                      // 胊 and 癇 in GBK end in the letters "a" and "B".
                      NameCase{"TrailBytesThatAreLetters",
                               "4=\xc3\x61\xb0\x42"
                               "x.msg",
                               "4-x-"},
                      NameCase{"Long", "4=" + std::string(300, 'a') + ".msg",
                               "4-" + std::string(38, 'a')},
                      NameCase{"DeviceName", "4=CON.msg", "4-con-"},
                      NameCase{"ExtensionOnly", ".msg", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Names that a case-insensitive file system would take for one, and versions of one file, get
// folders of their own.
TEST(MessageFolderName, TellsApartLetterCaseAndVersions) {
    const std::set<std::string> names = {
        MessageFolderName("4=abc.msg", 1, 1), MessageFolderName("4=ABC.msg", 1, 1),
        MessageFolderName("4=abc.msg", 2, 1), MessageFolderName("4=abc.msg", 1, 2),
        MessageFolderName("4=ab.msg", 11, 1)};
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(MessageFolderName("4=abc.msg", 1, 1), MessageFolderName("4=abc.msg", 1, 1));
}

struct LinkCase {
    std::string link;
    bool clickable;
    friend void PrintTo(const LinkCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.link);
    }
};

class ClickableLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ClickableLinkTest, AllowsOnlySchemesThatRunNothing) {
    EXPECT_EQ(IsClickableLink(GetParam().link), GetParam().clickable) << GetParam().link;
}

INSTANTIATE_TEST_SUITE_P(
    Archive, ClickableLinkTest,
    ::testing::Values(LinkCase{"http://news.example.com/", true}, LinkCase{"HTTPS://x/", true},
                      LinkCase{"ftp://files/", true}, LinkCase{"mailto:a@example.com", true},
                      LinkCase{"File:///c:/a.htm", true}, LinkCase{"javascript:alert(1)", false},
                      LinkCase{"JAVASCRIPT:alert(1)", false}, LinkCase{" http://x/", false},
                      LinkCase{"\thttp://x/", false}, LinkCase{"data:text/html,x", false},
                      LinkCase{"vbscript:msgbox", false}, LinkCase{"http", false},
                      LinkCase{"news.example.com", false}, LinkCase{"", false},
                      LinkCase{"http://x/\ty", false}, LinkCase{"file:///home/a/b.htm", true},
                      LinkCase{"file://host/share/a.htm", false},
                      LinkCase{"FILE://HOST/share/a.htm", false},
                      LinkCase{"file:////host/share/a.htm", false},
                      LinkCase{R"(file:///\\host\share\a.htm)", false},
                      LinkCase{"file:///%5C%5Chost/share", false},
                      LinkCase{"file:///\t/host/share", false}, LinkCase{"file:/c:/a.htm", false},
                      LinkCase{"file:\\\\host\\share", false}, LinkCase{"file:///", false}),
    [](const auto& info) { return "Link" + std::to_string(info.index); });

// The folder of a message comes from the manifest on the disk: whatever it holds stays inside the
// link's attribute.
TEST(ArchivePages, EscapesTheFolderThatARowLinks) {
    ArchivedMessage message{"4=a.msg", {1, 2, false}, "x\"><script>alert(1)</script>", "t", ""};
    message.category = 4;

    const std::string page = CategoryPage(4, {&message});

    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"messages/x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;/"
                        "index.html\""),
              std::string::npos)
        << page;
}

TEST(HtmlText, EscapesEveryCharacterThatEndsTextOrAnAttribute) {
    EXPECT_EQ(EscapeHtml("<a href=\"x\" title='y'>&amp;</a>"),
              "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;");
    // Then a lead byte without its trail byte.
    EXPECT_EQ(HtmlFromGbk(Gbk("新闻<") + "\x81"), "新闻&lt;\xef\xbf\xbd");
}

struct FramedCase {
    const char* name;
    std::string page;     // GBK
    std::string opening;  // what the framed page starts with before its declarations
    friend void PrintTo(const FramedCase& c, std::ostream* os) { *os << c.name; }
};

class FramedPageTest : public ::testing::TestWithParam<FramedCase> {};

TEST_P(FramedPageTest, DeclaresGbkAndItsPolicyFirstAndKeepsItsBytesAndDoctype) {
    const std::string framed = FramedPage(GetParam().page);
    const std::string start = GetParam().opening +
                              "<meta charset=\"gbk\"><meta http-equiv=\"Content-Security-Policy\" "
                              "content=\"default-src 'none'; img-src 'self' file: data:;";
    EXPECT_EQ(framed.rfind(start, 0), 0u) << framed;
    EXPECT_EQ(GetParam().opening + framed.substr(framed.find("\">", start.size()) + 2),
              GetParam().page);
}

const std::string kLongDoctype = "<!DOCTYPE html" + std::string(600, ' ') + ">";

INSTANTIATE_TEST_SUITE_P(
    Archive, FramedPageTest,
    ::testing::Values(FramedCase{"NoDoctype", Gbk("<html><title>新闻</title>"), ""},
                      FramedCase{"Doctype", "<!DOCTYPE html>\r\n<html>", "<!DOCTYPE html>"},
                      FramedCase{"DoctypeAfterBlanks", " \r\n<!doctype HTML PUBLIC \"-//W3C\">x",
                                 " \r\n<!doctype HTML PUBLIC \"-//W3C\">"},
                      // Declared after the page's first kilobyte, the charset would not be seen.
                      FramedCase{"LongDoctype", kLongDoctype + "<html>", ""},
                      // A byte order mark would decide the charset if it came first.
                      FramedCase{"ByteOrderMark", "\xef\xbb\xbf<!DOCTYPE html><p>x</p>", ""},
                      FramedCase{"DeclaredCharsetStaysBehind",
                                 Gbk("<meta charset=\"utf-8\"><p>新</p>"), ""},
                      FramedCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveManifest, KeepsEveryByteOfNamesTitlesAndErrors) {
    const std::vector<ArchivedMessage> messages = {
        {Gbk("4=a\tb\nc%d新.msg"), {20480, -5, false}, "4-a-b-c-d-0123", "t\r\n%", "e\t"},
        {"4=folder.msg", {0, 1'700'000'000'123'456'789, true}, "f", "", ""}};

    const std::vector<ArchivedMessage> read = ParseManifest(FormatManifest(messages));

    ASSERT_EQ(read.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(read[i].fileName, messages[i].fileName);
        EXPECT_EQ(read[i].stamp.size, messages[i].stamp.size);
        EXPECT_EQ(read[i].stamp.modified, messages[i].stamp.modified);
        EXPECT_EQ(read[i].stamp.isFolder, messages[i].stamp.isFolder);
        EXPECT_EQ(read[i].folder, messages[i].folder);
        EXPECT_EQ(read[i].title, messages[i].title);
        EXPECT_EQ(read[i].readError, messages[i].readError);
    }
}

// A page's line links the neighbours it has and names the others as text; set into a page in
// place of the line it holds, whatever that links.
TEST(ArchiveNavigation, LinksTheNeighboursAPageHas) {
    ArchivedMessage newer{"4=a.msg", {}, "4-newer", "", ""};
    ArchivedMessage older{"4=b.msg", {}, "4-older", "", ""};
    const std::string both = NavigationLine(&newer, &older);
    EXPECT_EQ(both,
              "<p class=\"nav\"><a class=\"newer\" href=\"../4-newer/index.html\">上一条</a> | "
              "<a class=\"older\" href=\"../4-older/index.html\">下一条</a></p>\n");
    EXPECT_EQ(NavigationLine(nullptr, nullptr),
              "<p class=\"nav\"><span class=\"newer\">上一条</span> | "
              "<span class=\"older\">下一条</span></p>\n");
    const std::string page = "<p>x</p>\n" + std::string(kNavigationPlaceholder) + "<h1>t</h1>";
    EXPECT_EQ(WithNavigation(page, both), "<p>x</p>\n" + both + "<h1>t</h1>");
    const std::string oldest = NavigationLine(&newer, nullptr);
    EXPECT_EQ(WithNavigation(WithNavigation(page, both), oldest),
              "<p>x</p>\n" + oldest + "<h1>t</h1>");
}

class DamagedManifestTest : public ::testing::TestWithParam<std::string> {};

// Anything but a whole manifest of this version counts as none, so that everything is written
// afresh.
TEST_P(DamagedManifestTest, ReadsAsEmpty) {
    const std::vector<ArchivedMessage> messages = {
        {"4=a.msg", {1, 2, false}, "4-a-0123456789abcdef", "t", ""}};
    const std::string good = FormatManifest(messages);
    ASSERT_EQ(ParseManifest(good).size(), 1u);
    std::string damaged = good;
    const std::string& edit = GetParam();
    const std::size_t at = damaged.find(edit.substr(0, edit.find('>')));
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at, edit.find('>'), edit.substr(edit.find('>') + 1));
    EXPECT_TRUE(ParseManifest(damaged).empty()) << damaged;
}

// Each case: "<text to replace>" ">" "<replacement>".
INSTANTIATE_TEST_SUITE_P(Archive, DamagedManifestTest,
                         ::testing::Values("manifest 2>manifest 1", "\t1\t>\tx\t", "\t2\t>\t2x\t",
                                           "file>fil", "4=a>4=%G", "\tt\t>\tt",
                                           "\n4=>4=", "\t\n>\t"),
                         [](const auto& info) { return "Edit" + std::to_string(info.index); });

struct RecordedFolderCase {
    const char* name;
    std::string recorded;  // the folder the manifest records for the message
    bool kept;
    friend void PrintTo(const RecordedFolderCase& c, std::ostream* os) { *os << c.name; }
};

class RecordedFolderTest : public ::testing::TestWithParam<RecordedFolderCase> {};

// A folder that the manifest records is used only when it is the name the export computes, or it
// with a collision suffix, whatever else stands in the messages folder under the recorded name.
TEST_P(RecordedFolderTest, KeepsOnlyTheComputedNameOrItWithItsSuffix) {
    const RecordedFolderCase& c = GetParam();
    std::vector<ArchivedMessage> found = {{"4=a.msg", {1, 2, false}, "", "", ""}};
    std::vector<ArchivedMessage> earlier = {{"4=a.msg", {1, 2, false}, c.recorded, "t", ""}};
    const std::vector<std::string> names = {"4-a-0123456789abcdef"};

    const std::vector<MessageJob> jobs =
        AssignFolders(found, names, earlier, [](const std::string&) { return true; });

    EXPECT_EQ(jobs.empty(), c.kept);
    EXPECT_EQ(found[0].folder, c.kept ? c.recorded : names[0]);
    EXPECT_EQ(found[0].title, c.kept ? "t" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Archive, RecordedFolderTest,
    ::testing::Values(
        RecordedFolderCase{"TheName", "4-a-0123456789abcdef", true},
        RecordedFolderCase{"WithASuffix", "4-a-0123456789abcdef-2", true},
        RecordedFolderCase{"WithALargeSuffix", "4-a-0123456789abcdef-17", true},
        RecordedFolderCase{"WithMarkupAfter", "4-a-0123456789abcdef\"><script>", false},
        RecordedFolderCase{"WithAPathAfter", "4-a-0123456789abcdef-2/../../x", false},
        RecordedFolderCase{"SuffixOne", "4-a-0123456789abcdef-1", false},
        RecordedFolderCase{"SuffixWithALeadingZero", "4-a-0123456789abcdef-02", false},
        RecordedFolderCase{"SuffixNotANumber", "4-a-0123456789abcdef-x", false},
        RecordedFolderCase{"EmptySuffix", "4-a-0123456789abcdef-", false},
        RecordedFolderCase{"AnotherName", "4-b-0123456789abcdef", false},
        RecordedFolderCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two messages whose folder names meet (a hash collision), the kept one found last: it keeps its
// folder and the new one gets a folder of its own, even where a complete folder of the new
// one's name is in place.
TEST(AssignFolders, GivesKeptFoldersBeforeNamingNewMessages) {
    std::vector<ArchivedMessage> found = {{"4=new.msg", {5, 6, false}, "", "", ""},
                                          {"4=kept.msg", {1, 2, false}, "", "", ""}};
    std::vector<ArchivedMessage> earlier = {{"4=kept.msg", {1, 2, false}, "n", "kept", ""}};
    const std::vector<std::string> names = {"n", "n"};
    const std::set<std::string> complete = {"n", "n-2"};

    const std::vector<MessageJob> jobs =
        AssignFolders(found, names, earlier,
                      [&](const std::string& folder) { return complete.contains(folder); });

    EXPECT_EQ(found[1].folder, "n");
    EXPECT_EQ(found[1].title, "kept");
    EXPECT_EQ(found[0].folder, "n-2");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].message, 0u);
    // The complete "n-2" in place may be another message's: only a folder of the very name
    // computed for this version of the file is taken as it stands.
    EXPECT_TRUE(jobs[0].write);
}

// The page in the frame, opened by itself outside the sandboxed frame, is held by its own policy
// alone: every directive it has, and what each allows, is checked, so that nothing lets a script
// run or a page load from elsewhere.
TEST(FramedPage, ItsPolicyAllowsNoScriptAndOnlyFilesBesideIt) {
    const std::string framed = FramedPage("<script>alert(1)</script>");
    const std::string opening = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    const std::size_t start = framed.find(opening);
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(framed.find(opening, start + 1), std::string::npos);
    const std::size_t from = start + opening.size();
    std::istringstream policy(framed.substr(from, framed.find('"', from) - from));

    const std::map<std::string, std::set<std::string>> allowed = {
        {"default-src", {"'none'"}},
        {"img-src", {"'self'", "file:", "data:"}},
        {"style-src", {"'self'", "file:", "'unsafe-inline'"}},
        {"font-src", {"'self'", "file:", "data:"}},
        {"media-src", {"'self'", "file:"}},
        {"base-uri", {"'none'"}},
        {"form-action", {"'none'"}}};
    std::set<std::string> seen;
    for (std::string directive; std::getline(policy, directive, ';');) {
        std::istringstream words(directive);
        std::string name;
        words >> name;
        ASSERT_TRUE(allowed.contains(name)) << name;
        EXPECT_TRUE(seen.insert(name).second) << name;
        for (std::string source; words >> source;) {
            EXPECT_TRUE(allowed.at(name).contains(source)) << name << " " << source;
        }
    }
    // Without default-src 'none' every directive not given (script-src, object-src, frame-src,
    // connect-src, ...) would allow everything.
    EXPECT_TRUE(seen.contains("default-src"));
}

// Stops an export at a chosen change to the disk, as an interruption would.
struct Interrupted {};

// What a crash in the middle of writing a file leaves of it.
constexpr std::string_view kCutShort = "<!DOCTYPE html>\n<html><head><title>cu";

// Every file of a folder's tree by its path inside it, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = krv::test::ReadFile(entry.path());
        }
    }
    return files;
}

class ArchiveExportTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(root_ / "history"); }

    void WriteMessage(const std::string& name, const std::string& title,
                      std::vector<std::string> pictures = {}) const {
        std::ofstream(root_ / "history" / name, std::ios::binary) << krv::PackMessage(
            {"http://x/", "<html>\r\n<title>" + title + "</title>\r\n<img src=\"msgpic1.jpg\">",
             std::move(pictures)});
    }

    // Exports into out on one thread, so that the changes come in one order and a stop leaves
    // the state before that change; stops before the change numbered stopAt (counting from 1)
    // when given, leaving a file that it was about to write cut short, as a crash in the middle
    // of the write would. Returns the number of changes made. Another depth reads ahead on
    // several threads.
    int Export(const fs::path& out, int stopAt = 0, ExportResult* result = nullptr,
               krv::ReadAheadDepth depth = {1, 1}) const {
        ArchiveFolder archive(out.string());
        int changes = 0;
        archive.beforeChange = [&](ArchiveFolder::Step step, const fs::path& path) {
            if (++changes != stopAt) {
                return;
            }
            if (step == ArchiveFolder::Step::WriteFile) {
                std::ofstream(path, std::ios::binary) << kCutShort;
            }
            throw Interrupted{};
        };
        const ExportResult done =
            ExportHistory((root_ / "history").string() + "/", archive, nullptr, depth);
        if (result != nullptr) {
            *result = done;
        }
        return changes;
    }

    // Titles on a category page, in order.
    static std::vector<std::string> Titles(const fs::path& out, int category) {
        static const std::regex kTitle(R"re(<a class="title" href="[^"]*">([^<]*)</a>)re");
        const std::string page =
            krv::test::ReadFile(out / ("category-" + std::to_string(category) + ".html"));
        std::vector<std::string> titles;
        for (std::sregex_iterator it(page.begin(), page.end(), kTitle), end; it != end; ++it) {
            titles.push_back((*it)[1]);
        }
        return titles;
    }

    // Everything a test writes, removed at its end.
    const krv::test::ScratchFolder scratch_;
    const fs::path root_ = scratch_.Path();
};

TEST_F(ArchiveExportTest, ReadsAndWritesOnlyTheMessagesThatChanged) {
    WriteMessage("4=abc20050601000000.msg", "one", {"p"});
    WriteMessage("4=abc20060601000000.msg", "two");
    WriteMessage("6=abc20060601000000.msg", "three");
    const fs::path out = root_ / "out";
    ExportResult result;

    Export(out, 0, &result);
    EXPECT_EQ(result.messages, 3u);
    EXPECT_EQ(result.written, 3u);

    // Nothing changed: no change to the disk at all.
    EXPECT_EQ(Export(out, 0, &result), 0);
    EXPECT_EQ(result.messages, 3u);
    EXPECT_EQ(result.written, 0u);

    WriteMessage("4=abc20060601000000.msg", "two, changed");
    Export(out, 0, &result);
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(Titles(out, 4), (std::vector<std::string>{"two, changed", "one"}));
}

// Stopped before any change, or in the middle of writing a file, an update leaves the earlier
// archive readable: every page that a reader reaches from the index is there and whole, and so is
// every file they link, each category showing either its earlier or its new list; each page and
// the manifest at the top is the earlier one or the new one, never a part. An export after it
// leaves the archive that an uninterrupted update writes, byte for byte.
TEST_F(ArchiveExportTest, LeavesTheEarlierArchiveReadableAtEveryStep) {
    WriteMessage("4=abc20050601000000.msg", "kept", {"p"});
    WriteMessage("4=abc20060601000000.msg", "deleted", {"p", "q"});
    WriteMessage("7=abc20060601000000.msg", "changed before");
    const fs::path earlier = root_ / "earlier";
    Export(earlier);
    const std::vector<std::string> before4 = {"deleted", "kept"};
    ASSERT_EQ(Titles(earlier, 4), before4);

    fs::remove(root_ / "history" / "4=abc20060601000000.msg");
    WriteMessage("7=abc20060601000000.msg", "changed after, longer", {"r"});
    WriteMessage("4=abc20070601000000.msg", "added", {"s"});
    WriteMessage("2=abc20070601000000.msg", "added elsewhere");
    const std::vector<std::string> after4 = {"added", "kept"};
    const fs::path updated = root_ / "updated";
    fs::copy(earlier, updated, fs::copy_options::recursive);
    Export(updated);
    const std::map<std::string, std::string> earlierTree = Tree(earlier);
    const std::map<std::string, std::string> updatedTree = Tree(updated);
    ASSERT_EQ(Titles(updated, 4), after4);

    int steps = 0;
    for (int stopAt = 1;; ++stopAt) {
        const fs::path out = root_ / ("stopped-" + std::to_string(stopAt));
        fs::copy(earlier, out, fs::copy_options::recursive);
        try {
            steps = Export(out, stopAt);
            fs::remove_all(out);
            break;
        } catch (const Interrupted&) {
        }
        SCOPED_TRACE("stopped before change " + std::to_string(stopAt));
        const krv::test::ArchiveWalk walk = krv::test::WalkArchive(out);
        EXPECT_EQ(walk.missing, std::vector<std::string>());
        for (const fs::path& page : walk.pages) {
            EXPECT_TRUE(krv::test::ReadFile(page).ends_with(kPageEnd)) << page;
        }
        for (const auto& entry : fs::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && entry.path().extension() != kPartialSuffix) {
                const std::string bytes = krv::test::ReadFile(entry.path());
                EXPECT_TRUE((earlierTree.contains(name) && bytes == earlierTree.at(name)) ||
                            (updatedTree.contains(name) && bytes == updatedTree.at(name)))
                    << name;
            }
        }
        const std::vector<std::string> titles4 = Titles(out, 4);
        EXPECT_TRUE(titles4 == before4 || titles4 == after4);

        Export(out);
        EXPECT_EQ(Tree(out), updatedTree);
        fs::remove_all(out);
    }
    // Three message folders written (each made, filled and completed), three pages, the manifest
    // and two removals at least.
    EXPECT_GT(steps, 20);
}

// Read ahead on several threads, an export writes the archive and reports the refused messages
// exactly as it does reading one message after another: with damaged messages among many, in
// several categories, and three over 1 MiB, each read and written while no other is.
class ArchiveExportDepthTest : public ArchiveExportTest,
                               public ::testing::WithParamInterface<krv::ReadAheadDepth> {};

TEST_P(ArchiveExportDepthTest, WritesWhatOneByOneReadsWrite) {
    for (int n = 0; n < 60; ++n) {
        const std::string day = std::to_string(10 + n % 20);
        const std::string second = std::to_string(10 + n);
        const std::string name =
            std::to_string(1 + n % 7) + "=abc200601" + day + "0000" + second + ".msg";
        if (n % 9 == 4) {
            std::ofstream(root_ / "history" / name, std::ios::binary) << "damaged " << n;
        } else if (n % 25 == 7) {
            WriteMessage(name, "large " + second, {std::string(3 << 19, 'L')});
        } else {
            WriteMessage(name, "message " + second, {"p" + second});
        }
    }
    const auto refused = [](const ExportResult& result) {
        std::vector<std::string> lines;
        for (const RefusedMessage& message : result.refused) {
            lines.push_back(message.fileName + ": " + message.error);
        }
        return lines;
    };
    ExportResult oneByOne;
    Export(root_ / "one-by-one", 0, &oneByOne);
    ExportResult ahead;
    Export(root_ / "ahead", 0, &ahead, GetParam());

    EXPECT_EQ(ahead.messages, 60u);
    EXPECT_EQ(ahead.written, 60u);
    EXPECT_EQ(refused(ahead), refused(oneByOne));
    EXPECT_FALSE(ahead.refused.empty());
    EXPECT_EQ(Tree(root_ / "ahead"), Tree(root_ / "one-by-one"));
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveExportDepthTest,
                         ::testing::Values(ExportDepth(), krv::ReadAheadDepth{4, 5},
                                           krv::MachineReadAheadDepth()));

}  // namespace
