// Runs `krvmsg list` as a process over a scratch history folder made with the store's writer.
#include <gtest/gtest.h>

#include "tests/krvmsg/ToolProcess.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "message_store/MessageWriter.h"

namespace {

namespace fs = std::filesystem;
using krv::test::ReadFile;
using krv::test::Result;
using krv::test::RunKrvmsg;

// The texts as stored (GBK); they are printed in UTF-8, as written here.
const std::string kNewsGbk = krv::test::Gbk("新闻");
const std::string kBingGbk = krv::test::Gbk("病");

std::string CaptionUtf8(const std::string& y, const std::string& mo, const std::string& d,
                        const std::string& h, const std::string& mi, const std::string& s) {
    return y + "年" + mo + "月" + d + "日 " + h + ":" + mi + ":" + s;
}

class KrvmsgListTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(root_ / "history"); }

    std::string History() const { return (root_ / "history").string(); }

    void WriteMessage(const std::string& name, const std::string& title) const {
        std::ofstream(root_ / "history" / name, std::ios::binary)
            << krv::PackMessage({"http://x/", "<html>\r\n<title>" + title + "</title>\r\n", {}});
    }

    Result List(std::vector<std::string> args) const {
        args.insert(args.begin(), "list");
        return RunKrvmsg(args, root_);
    }

    // Everything a test writes, removed at its end.
    const krv::test::ScratchFolder scratch_;
    const fs::path root_ = scratch_.Path();
};

TEST_F(KrvmsgListTest, PrintsTheCategoryNewestFirstInUtf8) {
    WriteMessage("4=xyz20050601123045.msg", kNewsGbk);
    WriteMessage("4=xyz20070601123045.msg", "Second");
    WriteMessage("4=xyz20080101000000" + kBingGbk + ".msg", "Third");
    WriteMessage("4=x.msg", "Short");
    fs::create_directory(root_ / "history" / "4=abc20060101000000.msg");
    WriteMessage("3=xyz20090601123045.msg", "other category");
    WriteMessage("44=xyz20090601123045.msg", "other category");

    const Result result = List({History(), "4"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // A caption too short to hold a year starts with 年, whose first byte sorts above digits.
    EXPECT_EQ(result.out, CaptionUtf8("", "", "", "", "", "") + "\tShort\t4=x.msg\n" +
                              CaptionUtf8("2008", "01", "01", "00", "00", "00") +
                              "\tThird\t4=xyz20080101000000病.msg\n" +
                              CaptionUtf8("2007", "06", "01", "12", "30", "45") +
                              "\tSecond\t4=xyz20070601123045.msg\n" +
                              CaptionUtf8("2006", "01", "01", "00", "00", "00") +
                              "\t\t4=abc20060101000000.msg\n" +
                              CaptionUtf8("2005", "06", "01", "12", "30", "45") +
                              "\t新闻\t4=xyz20050601123045.msg\n");
}

class KrvmsgListFolderTest : public KrvmsgListTest,
                             public ::testing::WithParamInterface<std::string> {};

// The folder in POSIX or Windows spelling, with or without a separator at its end.
TEST_P(KrvmsgListFolderTest, AcceptsTheFolderSpelling) {
    WriteMessage("2=xyz20050601123045.msg", "only");

    const Result result = List({root_.string() + GetParam(), "2"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, CaptionUtf8("2005", "06", "01", "12", "30", "45") +
                              "\tonly\t2=xyz20050601123045.msg\n");
}

INSTANTIATE_TEST_SUITE_P(Spellings, KrvmsgListFolderTest,
                         ::testing::Values("/history", "/history/", "\\history", "\\history\\"));

TEST_F(KrvmsgListTest, MissingHistoryFolderPrintsNothing) {
    const Result result = List({(root_ / "absent").string(), "1"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(root_ / "absent"));
}

// A damaged message is listed in its place with an empty title, as the window lists it; its
// name and the reader's error follow on standard error, and the status tells that one was missing.
TEST_F(KrvmsgListTest, DamagedMessageIsListedAndReportedOnStandardError) {
    WriteMessage("5=xyz20050601123045.msg", "first");
    std::string broken = krv::PackMessage({"http://x/", "<title>cut</title>", {}});
    broken.resize(broken.size() - 3);  // the page record now claims bytes beyond the end
    std::ofstream(root_ / "history" / "5=xyz20060601123045.msg", std::ios::binary) << broken;
    WriteMessage("5=xyz20070601123045.msg", "third");

    const Result result = List({History(), "5"});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, CaptionUtf8("2007", "06", "01", "12", "30", "45") +
                              "\tthird\t5=xyz20070601123045.msg\n" +
                              CaptionUtf8("2006", "06", "01", "12", "30", "45") +
                              "\t\t5=xyz20060601123045.msg\n" +
                              CaptionUtf8("2005", "06", "01", "12", "30", "45") +
                              "\tfirst\t5=xyz20050601123045.msg\n");
    EXPECT_EQ(result.err, "krvmsg: 5=xyz20060601123045.msg: Stream read error\n");
}

class KrvmsgListUsageTest : public KrvmsgListTest,
                            public ::testing::WithParamInterface<std::vector<std::string>> {};

// The category number must be decimal without sign or leading zeros, so that nothing but digits
// reaches the search pattern.
TEST_P(KrvmsgListUsageTest, RejectsWrongArguments) {
    WriteMessage("1=xyz20050601123045.msg", "listed only for good arguments");
    std::vector<std::string> args = GetParam();
    for (auto& arg : args) {
        if (arg == "HISTORY") {
            arg = History();
        }
    }

    const Result result = List(args);

    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("krvmsg: ", 0), 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Arguments, KrvmsgListUsageTest,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"HISTORY"},
                                           std::vector<std::string>{"HISTORY", "1", "2"},
                                           std::vector<std::string>{"", "1"},
                                           std::vector<std::string>{"HISTORY", ""},
                                           std::vector<std::string>{"HISTORY", "01"},
                                           std::vector<std::string>{"HISTORY", "-1"},
                                           std::vector<std::string>{"HISTORY", "+1"},
                                           std::vector<std::string>{"HISTORY", "1*"},
                                           std::vector<std::string>{"HISTORY", "x"},
                                           std::vector<std::string>{"HISTORY", "../history/1"}));

}  // namespace
