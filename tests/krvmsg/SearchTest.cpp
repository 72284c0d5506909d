// Runs `krvmsg search` as a process over a scratch history folder made with the store's writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "message_store/MessageWriter.h"
#include "tests/krvmsg/ToolProcess.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using krv::test::Gbk;
using krv::test::Result;
using krv::test::RunKrvmsg;

// "4=xyz20050601123045.msg" is listed under this caption.
std::string CaptionUtf8(const std::string& stamp) {
    return stamp.substr(0, 4) + "年" + stamp.substr(4, 2) + "月" + stamp.substr(6, 2) + "日 " +
           stamp.substr(8, 2) + ":" + stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

// One line of the output: category, date caption, title, file name and excerpt, in UTF-8.
std::string Line(const std::string& category, const std::string& stamp, const std::string& title,
                 const std::string& excerpt) {
    return category + "\t" + CaptionUtf8(stamp) + "\t" + title + "\t" + category + "=xyz" + stamp +
           ".msg\t" + excerpt + "\n";
}

class KrvmsgSearchTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(History()); }

    fs::path History() const { return root_ / "history"; }

    // The page is written in UTF-8 here and stored as GBK.
    void WriteMessage(const std::string& name, const std::string& link,
                      const std::string& page) const {
        std::ofstream(History() / name, std::ios::binary)
            << krv::PackMessage({link, Gbk(page), {std::string(64, 'P')}});
    }

    // A small history: a hit in a title, in a link, in a body; a word only in tags, a script, a
    // style and a comment; two characters whose middle bytes read as 中, and 中 itself; two
    // messages of one date in two categories; and names that no category lists.
    void WriteHistory() const {
        WriteMessage("4=xyz20050601123045.msg", "http://a.example/",
                     "<html><head>\r\n<title>Virus Alert</title>\r\n</head>\r\n"
                     "<body><p>Hibernator\tworm</p></body></html>");
        WriteMessage("1=xyz20060101000000.msg", "http://linkonly.example/",
                     "<title>Book</title>\r\n<p>爸小</p>");
        WriteMessage("6=xyz20060101000000.msg", "http://c.example/", "<title>News</title>\n中文");
        WriteMessage("3=xyz20040101000000.msg", "http://d.example/",
                     "<title>Hidden</title>\r\n<div class=\"secretword\"><script>var secretword;"
                     "</script><style>.secretword{}</style><!-- secretword --></div><p>shown</p>");
        WriteMessage("8=xyz20090101000000.msg", "http://e.example/", "<title>Alert</title>");
        WriteMessage("44=xyz20090101000000.msg", "http://e.example/", "<title>Alert</title>");
        fs::create_directory(History() / "4=xyz20080101000000.msg");
    }

    Result Search(std::vector<std::string> args) const {
        args.insert(args.begin(), "search");
        return RunKrvmsg(args, root_);
    }

    // Everything a test writes, removed at its end.
    const krv::test::ScratchFolder scratch_;
    const fs::path root_ = scratch_.Path();
};

const std::string kAlertCut =
    Line("4", "20050601123045", "Virus Alert", "Virus Alert http://a.example/ Hibernator");
const std::string kAlertWhole =
    Line("4", "20050601123045", "Virus Alert", "Virus Alert http://a.example/ Hibernator worm");
const std::string kBook = Line("1", "20060101000000", "Book", "Book http://linkonly.example/ 爸小");
const std::string kNews = Line("6", "20060101000000", "News", "News http://c.example/ 中文");
const std::string kHidden = Line("3", "20040101000000", "Hidden", "Hidden http://d.example/ shown");

struct SearchCase {
    std::string name;
    std::vector<std::string> args;  // after the history folder
    int status;
    std::string out;
};

class KrvmsgSearchTableTest : public KrvmsgSearchTest,
                              public ::testing::WithParamInterface<SearchCase> {};

TEST_P(KrvmsgSearchTableTest, PrintsTheMatchingMessages) {
    WriteHistory();
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), History().string());

    const Result result = Search(args);

    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KrvmsgSearchTableTest,
    ::testing::Values(SearchCase{"TitleInAnyCase", {"aLERT"}, 0, kAlertCut},
                      SearchCase{"Link", {"linkonly"}, 0, kBook},
                      SearchCase{"BodyWithFoldedWhiteSpace", {"Hibernator WORM"}, 0, kAlertWhole},
                      SearchCase{"OnlyInTagsScriptStyleAndComment", {"secretword"}, 1, ""},
                      SearchCase{"WholeCharactersOnly", {"中"}, 0, kNews},
                      SearchCase{"TwoWholeCharacters", {"爸小"}, 0, kBook},
                      // Newest first; of one date, the lower category number first.
                      SearchCase{
                          "EveryCategory", {"http"}, 0, kBook + kNews + kAlertWhole + kHidden},
                      SearchCase{"OneCategory", {"http", "6"}, 0, kNews},
                      SearchCase{"NotInTheCategory", {"alert", "1"}, 1, ""},
                      SearchCase{"Nowhere", {"no such words"}, 1, ""}),
    [](const auto& info) { return info.param.name; });

// A message that cannot be read does not hide the matches in the others; it is reported after
// them, as list reports it, and the status says that something could not be searched.
TEST_F(KrvmsgSearchTest, DamagedMessageIsReportedAfterTheMatches) {
    WriteHistory();
    std::string broken = krv::PackMessage({"http://x/", "<title>cut</title>", {}});
    broken.resize(broken.size() - 3);  // the page record now claims bytes beyond the end
    std::ofstream(History() / "5=xyz20050101000000.msg", std::ios::binary) << broken;

    const Result result = Search({History().string(), "http"});

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, kBook + kNews + kAlertWhole + kHidden);
    EXPECT_EQ(result.err, "krvmsg: 5=xyz20050101000000.msg: Stream read error\n");
}

// Many messages are searched side by side, in runs; the lines and the errors still come in the
// order of the one-by-one search, with damaged messages at the start and the end of a run, and
// first and last of all.
TEST_F(KrvmsgSearchTest, ManyMessagesAreReportedInOrder) {
    constexpr int kMessages = 300;
    const std::set<int> damaged = {0, 15, 16, 47, 170, kMessages - 1};
    std::string out;
    std::string err;
    for (int n = 0; n < kMessages; ++n) {
        // Newest first: a later n is an earlier second of the day.
        const int second = 86399 - 7 * n;
        const auto twoDigits = [](int value) {
            return std::string{static_cast<char>('0' + value / 10),
                               static_cast<char>('0' + value % 10)};
        };
        const std::string stamp = "20060101" + twoDigits(second / 3600) +
                                  twoDigits(second / 60 % 60) + twoDigits(second % 60);
        const std::string name = "2=xyz" + stamp + ".msg";
        const std::string title = "T" + std::to_string(n);
        if (damaged.contains(n)) {
            std::string broken = krv::PackMessage({"http://x/", "<title>cut</title>", {}});
            broken.resize(broken.size() - 3);
            std::ofstream(History() / name, std::ios::binary) << broken;
            err += "krvmsg: " + name + ": Stream read error\n";
        } else if (n % 5 == 3) {
            WriteMessage(name, "http://s.example/", "<title>" + title + "</title>\r\n<p>hay</p>");
        } else {
            WriteMessage(name, "http://s.example/",
                         "<title>" + title + "</title>\r\n<p>needle</p>");
            out += Line("2", stamp, title, title + " http://s.example/ needle");
        }
    }

    const Result result = Search({History().string(), "needle"});

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, err);
}

// About 30 characters either side of the first match, whole characters only.
TEST_F(KrvmsgSearchTest, ExcerptIsCutBetweenCharacters) {
    const std::string forty =
        "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥春夏秋冬东南西北";
    WriteMessage("2=xyz20050601123045.msg", "http://e/",
                 "<title>T</title>\r\n<p>" + forty + "needle" + forty + " needle</p>");

    const Result result = Search({History().string(), "NEEDLE"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Line("2", "20050601123045", "T",
                               "甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥春夏秋冬东南西北"
                               "needle"
                               "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉"));
}

// A match in the title takes its excerpt from the page's text after it, here made of characters
// of two bytes that each stand in an element of their own.
TEST_F(KrvmsgSearchTest, ExcerptOfATitleMatchReachesIntoThePage) {
    const std::string thirty = "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉";
    std::string page = "<title>needle</title>\r\n<p>";
    for (std::size_t at = 0; at < thirty.size(); at += 3) {  // UTF-8: three bytes each
        page += "<b>" + thirty.substr(at, 3) + "</b>";
    }
    WriteMessage("2=xyz20050601123045.msg", "http://e/", page + "</p>");

    const Result result = Search({History().string(), "NEEDLE"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Line("2", "20050601123045", "needle",
                               "needle http://e/ 一二三四五六七八九十甲乙丙丁戊己庚辛壬"));
}

// On a terminal (here the one that script(1) gives it) the match is coloured as grep colours it;
// piped, as in the tests above, it is not.
TEST_F(KrvmsgSearchTest, ColoursTheMatchOnATerminal) {
    WriteHistory();
    const fs::path shown = root_ / "terminal";
    const std::string command = "script -qec \"'" KRVMSG_PATH "' search '" + History().string() +
                                "' WORM\" /dev/null >'" + shown.string() + "'";

    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(krv::test::ReadFile(shown),
              "4\t" + CaptionUtf8("20050601123045") +
                  "\tVirus Alert\t4=xyz20050601123045.msg\thttp://a.example/ "
                  "Hibernator \x1b[01;31m\x1b[Kworm\x1b[m\x1b[K\r\n");
}

struct UsageCase {
    std::string name;
    std::vector<std::string> args;  // "HISTORY" stands for the history folder
};

class KrvmsgSearchUsageTest : public KrvmsgSearchTest,
                              public ::testing::WithParamInterface<UsageCase> {};

// Each wrong command line is refused with one line on standard error and grep's status 2,
// before any message is read.
TEST_P(KrvmsgSearchUsageTest, RefusesWrongArguments) {
    WriteHistory();
    std::vector<std::string> args = GetParam().args;
    for (auto& arg : args) {
        if (arg == "HISTORY") {
            arg = History().string();
        }
    }

    const Result result = Search(args);

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("krvmsg: ")) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Arguments, KrvmsgSearchUsageTest,
                         ::testing::Values(UsageCase{"Nothing", {}},
                                           UsageCase{"NoText", {"HISTORY"}},
                                           UsageCase{"EmptyText", {"HISTORY", ""}},
                                           UsageCase{"TextBeyondGbk", {"HISTORY", "Alert😀"}},
                                           UsageCase{"TextNotUtf8", {"HISTORY", "Alert\xff"}},
                                           UsageCase{"EmptyFolder", {"", "Alert"}},
                                           UsageCase{"NoSuchCategory", {"HISTORY", "Alert", "8"}},
                                           UsageCase{"CategoryZero", {"HISTORY", "Alert", "0"}},
                                           UsageCase{"LeadingZero", {"HISTORY", "Alert", "04"}},
                                           UsageCase{"NotANumber", {"HISTORY", "Alert", "4*"}},
                                           UsageCase{"TooMany", {"HISTORY", "Alert", "4", "5"}}),
                         [](const auto& info) { return info.param.name; });

// A history folder that cannot be read is an error, not "no match".
TEST_F(KrvmsgSearchTest, MissingHistoryFolderIsAnError) {
    const Result result = Search({(root_ / "absent").string(), "Alert"});

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("krvmsg: Cannot read folder ")) << result.err;
}

}  // namespace
