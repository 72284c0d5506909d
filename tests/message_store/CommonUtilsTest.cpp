#include "message_store/CommonUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"

#ifdef _WIN32
#include "tests/support/BoxDismisser.h"
#endif

namespace krv {
namespace {

struct ReplaceCase {
    const char* name;
    friend void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    std::string part;
    std::string replacement;
    std::string expected;
};

class CommonUtilsReplaceFirstTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(CommonUtilsReplaceFirstTest, ReplacesFirstOccurrenceOnCharacterBoundary) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplaceFirst(c.text, c.part, c.replacement), c.expected);
}

// 0x81 0x3C is one character whose trail byte reads as "<".
INSTANTIATE_TEST_SUITE_P(
    CommonUtils, CommonUtilsReplaceFirstTest,
    ::testing::Values(
        ReplaceCase{"OnlyFirstOfTwo", "<title>a<title>b", "<title>", "", "a<title>b"},
        ReplaceCase{"NotFound", "<p>x</p>", "<title>", "", "<p>x</p>"},
        ReplaceCase{"PutsReplacement", "a</title>b", "</title>", "--", "a--b"},
        ReplaceCase{"SkipsTrailByteMatch", "\x81<title>x<title>", "<title>", "", "\x81<title>x"},
        ReplaceCase{"TrailByteMatchOnly", "\x81<title>", "<title>", "", "\x81<title>"},
        ReplaceCase{"EmptyPart", "abc", "", "x", "abc"},
        ReplaceCase{"SearchEndsAtNul", std::string("a\0<title>", 9), "<title>", "",
                    std::string("a\0<title>", 9)}),
    [](const auto& info) { return std::string(info.param.name); });

struct BackslashCase {
    const char* name;
    friend void PrintTo(const BackslashCase& c, std::ostream* os) { *os << c.name; }
    std::string path;
    std::string expected;
};

class CommonUtilsAppendBackslashTest : public ::testing::TestWithParam<BackslashCase> {};

TEST_P(CommonUtilsAppendBackslashTest, EndsWithExactlyOneBackslash) {
    EXPECT_EQ(AppendBackslash(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommonUtils, CommonUtilsAppendBackslashTest,
    ::testing::Values(BackslashCase{"Appends", "C:\\dir", "C:\\dir\\"},
                      BackslashCase{"KeepsExisting", "C:\\dir\\", "C:\\dir\\"},
                      BackslashCase{"Empty", "", "\\"},
                      // the last byte decides: a trail byte 0x5C counts as a backslash
                      BackslashCase{"TrailByteBackslash", "C:\\\x81\x5C", "C:\\\x81\x5C"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RequestCase {
    const char* name;
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
    std::string path;
    std::string directory;
};

class CommonUtilsShellRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(CommonUtilsShellRequestTest, OpensWithDefaultVerbInDirectoryPart) {
    const platform::ShellRequest request = BuildShellRequest(GetParam().path);
    EXPECT_EQ(request.mask, 0u);
    EXPECT_EQ(request.verb, "");
    EXPECT_EQ(request.file, GetParam().path);
    EXPECT_EQ(request.parameters, "");
    EXPECT_EQ(request.directory, GetParam().directory);
    EXPECT_EQ(request.show, 1);
}

INSTANTIATE_TEST_SUITE_P(
    CommonUtils, CommonUtilsShellRequestTest,
    ::testing::Values(RequestCase{"FilePath", "C:\\dir\\sub\\a.htm", "C:\\dir\\sub\\"},
                      RequestCase{"BareName", "a.htm", ""},
                      RequestCase{"WebAddress", "http://www.example.com/a?b=c", "http:"},
                      RequestCase{"LastColon", "http://host:8080/x", "http://host:"},
                      RequestCase{"DriveRelative", "C:a.htm", "C:"},
                      RequestCase{"TrailByteBackslash", "C:\\\x81\x5C.htm", "C:\\"},
                      // A link that ends in a character whose trail byte is 0x5C.
                      RequestCase{"EndsInTrailByteBackslash", "C:\\dir\\\x81\x5C", "C:\\dir\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes ShellOpen shows, caught through the program's message box route.
class CommonUtilsShellOpenTest : public ::testing::Test {
  protected:
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };

    std::vector<Box> boxes;
    const platform::MessageBoxRoute route_{
        [this](const std::string& text, const std::string& caption, unsigned flags) {
            boxes.push_back({text, caption, flags});
            return 1;
        }};
};

struct ShellFailureCase {
    const char* name;
    friend void PrintTo(const ShellFailureCase& c, std::ostream* os) { *os << c.name; }
    const char* file;
    bool exists;
    std::string text;  // empty: a failure that has no message of its own shows no box
    std::string caption;
};

class CommonUtilsShellFailureTest : public CommonUtilsShellOpenTest,
                                    public ::testing::WithParamInterface<ShellFailureCase> {};

TEST_P(CommonUtilsShellFailureTest, ShowsItsMessageIfAny) {
    test::ScratchFolder scratch;
    const std::string path = scratch.StorePath() + GetParam().file;
    if (GetParam().exists) {
        platform::WriteWholeFile(path, std::span<const char>("x", 1));
    }
#ifdef _WIN32
    // The shell shows a box of its own first and waits for it to be answered.
    test::BoxDismisser dismisser;
    ShellOpen(path);
    dismisser.Finish();
#else
    ShellOpen(path);
#endif
    if (GetParam().text.empty()) {
        EXPECT_EQ(boxes.size(), 0u);
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetParam().text);
    EXPECT_EQ(boxes[0].caption, GetParam().caption);
    EXPECT_EQ(boxes[0].flags, platform::kMessageBoxIconError);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CommonUtilsShellFailureTest,
    ::testing::Values(
        // 无法打开，未找到该文件！ under 信息, byte by byte as the store shows them.
        ShellFailureCase{"MissingFile", "missing.htm", false,
                         "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xA3\xAC\xCE\xB4\xD5\xD2\xB5\xBD\xB8\xC3"
                         "\xCE\xC4\xBC\xFE\xA3\xA1",
                         "\xD0\xC5\xCF\xA2"}
#ifdef _WIN32
        ,
        // Natively the opener cases below stand for it.
        ShellFailureCase{"Unassociated", "note.krvunassociated", true,
                         test::Gbk("无法打开，请安装相关软件！"), test::Gbk("无关联")},
        // A program file that is no program: the shell fails with another code (bad format).
        ShellFailureCase{"NotAProgram", "not-a-program.exe", true, "", ""}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Natively the desktop's opener stands in for the shell: a fake one on an otherwise empty PATH
// decides the outcome.
struct OpenerCase {
    const char* name;
    friend void PrintTo(const OpenerCase& c, std::ostream* os) { *os << c.name; }
    std::optional<int> openerExit;  // none: no opener installed
    bool expectNoAssociation;
    // An opener that may not be executed fails the shell with a code of its own (EACCES),
    // which is neither of the two codes that have a message.
    bool executable = true;
};

class CommonUtilsShellOpenerTest : public CommonUtilsShellOpenTest,
                                   public ::testing::WithParamInterface<OpenerCase> {
  protected:
    void SetUp() override {
        CommonUtilsShellOpenTest::SetUp();
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        setenv("PATH", scratch_.Path().string().c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        CommonUtilsShellOpenTest::TearDown();
    }

    test::ScratchFolder scratch_;
    std::string savedPath_;
};

TEST_P(CommonUtilsShellOpenerTest, ReportsMissingAssociationOnly) {
    namespace fs = std::filesystem;
    if (GetParam().openerExit) {
        const fs::path opener = scratch_.Path() / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nexit " << *GetParam().openerExit << "\n";
        fs::permissions(opener, GetParam().executable
                                    ? fs::perms::owner_all
                                    : fs::perms::owner_read | fs::perms::owner_write);
    }
    std::ofstream(scratch_.Path() / "page.htm") << "<p>x</p>";

    ShellOpen(scratch_.StorePath() + "page.htm");

    if (GetParam().expectNoAssociation) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, test::Gbk("无法打开，请安装相关软件！"));
        EXPECT_EQ(boxes[0].caption, test::Gbk("无关联"));
        EXPECT_EQ(boxes[0].flags, platform::kMessageBoxIconError);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(CommonUtils, CommonUtilsShellOpenerTest,
                         ::testing::Values(OpenerCase{"Opened", 0, false},
                                           OpenerCase{"NoOpener", std::nullopt, true},
                                           OpenerCase{"OpenerFails", 4, true},
                                           OpenerCase{"OpenerNotExecutable", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace krv
