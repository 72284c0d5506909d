#include "message_store/ProcessMsg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "message_store/MessageRecords.h"
#include "message_store/MessageWriter.h"
#include "platform/Platform.h"
#include "tests/message_store/RawRecords.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"

namespace krv {
namespace {

using test::Le32;

// The picture the program carries as resource "bg", read from the sources it is built from.
std::string ProgramBackground() {
    std::ifstream in(BACKGROUND_GIF, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecordingBrowser : public PageBrowser {
  public:
    void NavigatePage(const std::string& pagePath) override { pages.push_back(pagePath); }
    std::vector<std::string> pages;
};

// Each test runs against its own temporary directory, which also holds its message files.
class ProcessMsgTest : public ::testing::Test {
  protected:
    ProcessMsgTest() { scratch.PointTempAt(scratch.Path()); }

    std::string Path(const std::string& name) const { return scratch.StorePath() + name; }

    std::string WriteMessage(const MessageParts& parts, const std::string& name = "1=m.msg") {
        const std::string bytes = PackMessage(parts);
        platform::WriteWholeFile(Path(name), bytes);
        return Path(name);
    }

    // Content that the writer cannot produce, scrambled as a message file is.
    std::string WriteRawMessage(std::string content, const std::string& name = "1=m.msg") {
        MessageKey key;
        BuildMessageKey(key);
        ScrambleContent(key, content);
        platform::WriteWholeFile(Path(name), content);
        return Path(name);
    }

    std::string Picture(int n) const { return Path("msgpic" + std::to_string(n) + ".jpg"); }
    std::string PageFile() const { return Path("krvmsg.htm"); }
    std::string Background() const { return Path("msgbg.gif"); }

    test::ScratchFolder scratch;
    RecordingBrowser browser;
    std::vector<std::string> pictures{"stale entry"};
    std::string link = "old link";
    std::string title = "old title";
};

TEST_F(ProcessMsgTest, TempDirIsTheSystemTemporaryPathWithOneBackslash) {
    EXPECT_EQ(GetTempDir(), scratch.StorePath());
}

TEST_F(ProcessMsgTest, MissingFileOnlyEmptiesTheTitle) {
    LoadMessage(Path("missing.msg"), &pictures, link, &browser, false, title);
    EXPECT_EQ(title, "");
    EXPECT_EQ(link, "old link");
    EXPECT_EQ(pictures, std::vector<std::string>{"stale entry"});
    EXPECT_TRUE(browser.pages.empty());
    EXPECT_FALSE(platform::IsExistingFile(PageFile()));
}

TEST_F(ProcessMsgTest, FolderOfThatNameCountsAsMissing) {
    std::filesystem::create_directory(scratch.Path() / "folder.msg");
    LoadMessage(Path("folder.msg"), &pictures, link, &browser, true, title);
    EXPECT_EQ(link, "old link");
    EXPECT_EQ(pictures, std::vector<std::string>{"stale entry"});
    EXPECT_FALSE(platform::IsExistingFile(PageFile()));
}

struct ViewCase {
    const char* name;
    friend void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }
    std::string content;  // unscrambled
    MessageParts expected;
};

class ProcessMsgViewTest : public ProcessMsgTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ProcessMsgViewTest, WritesThePageSetAndSendsTheBrowser) {
    const MessageParts& expected = GetParam().expected;
    LoadMessage(WriteRawMessage(GetParam().content), &pictures, link, &browser, false, title);

    EXPECT_EQ(link, expected.link);
    EXPECT_EQ(title, "");
    EXPECT_EQ(platform::ReadWholeFile(PageFile()), expected.page);
    EXPECT_EQ(platform::ReadWholeFile(Background()), ProgramBackground());
    std::vector<std::string> expectedNames;
    for (std::size_t i = 0; i < expected.pictures.size(); ++i) {
        expectedNames.push_back(Picture(static_cast<int>(i) + 1));
        EXPECT_EQ(platform::ReadWholeFile(expectedNames.back()), expected.pictures[i]);
    }
    EXPECT_EQ(pictures, expectedNames);
    EXPECT_FALSE(platform::IsExistingFile(Picture(static_cast<int>(expected.pictures.size()) + 1)));
    EXPECT_EQ(browser.pages, std::vector<std::string>{PageFile()});
}

MessageParts Sample(std::vector<std::string> pictures) {
    return {"http://news.example.com/a?id=7", "<html><title>T</title></html>", std::move(pictures)};
}

ViewCase Composed(const char* name, const MessageParts& parts) {
    return {name, ComposeMessage(parts), parts};
}

std::vector<std::string> TenPictures() {
    std::vector<std::string> pictures;
    for (int i = 1; i <= 10; ++i) {
        pictures.push_back("picture " + std::to_string(i));
    }
    return pictures;
}

INSTANTIATE_TEST_SUITE_P(
    ProcessMsg, ProcessMsgViewTest,
    ::testing::Values(
        ViewCase{"EmptyFile", "", {"", "", {}}},
        ViewCase{"EndsAfterLink", Le32(3) + "abc", {"abc", "", {}}},
        Composed("NoPictures", Sample({})),
        Composed("ThreePictures", Sample({"one", std::string("\xFF\xD8\0\x01", 4), "three"})),
        Composed("EmptyPictureIsListed", Sample({"one", "", "three"})),
        Composed("EmptyPageThenPictures", {"l", "", {"p"}}),
        Composed("TenthPicture", Sample(TenPictures())),
        // A page that is not text at all.
        Composed("BinaryPageAndGbkLink", {test::Gbk("链接"), std::string("\0\r\n\x81", 4), {}})),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleModeCase {
    const char* name;
    friend void PrintTo(const TitleModeCase& c, std::ostream* os) { *os << c.name; }
    std::string content;  // unscrambled
    std::string link;
    std::string title;
};

class ProcessMsgTitleModeTest : public ProcessMsgTest,
                                public ::testing::WithParamInterface<TitleModeCase> {
  protected:
    // Reads the case's message in title mode and checks that the temporary directory (which
    // also holds the message files) is left exactly as it was found.
    void ReadTitleLeavingTheFolderAsItWas() {
        const std::string message = WriteRawMessage(GetParam().content, "1=title.msg");
        const auto before = scratch.Content();
        RecordingBrowser titleBrowser;
        pictures = {"stale entry"};
        link = "old link";
        title = "old title";

        LoadMessage(message, &pictures, link, &titleBrowser, true, title);

        EXPECT_EQ(link, GetParam().link);
        EXPECT_EQ(title, GetParam().title);
        EXPECT_TRUE(pictures.empty());
        EXPECT_TRUE(titleBrowser.pages.empty());
        EXPECT_EQ(scratch.Content(), before);
    }
};

// A listing reads titles while the preview's page may still be loading: title mode writes
// nothing into the temporary directory and never sends the browser anywhere.
TEST_P(ProcessMsgTitleModeTest, CreatesNothingInTheTemporaryDirectory) {
    ReadTitleLeavingTheFolderAsItWas();
    EXPECT_FALSE(platform::IsExistingFile(PageFile()));
    EXPECT_FALSE(platform::IsExistingFile(Background()));
    EXPECT_FALSE(platform::IsExistingFile(Picture(1)));
}

TEST_P(ProcessMsgTitleModeTest, KeepsThePreviewsPageSet) {
    LoadMessage(WriteMessage({"preview", "<title>shown</title>", {"p1", "p2"}}, "1=view.msg"),
                &pictures, link, &browser, false, title);
    ASSERT_EQ(platform::ReadWholeFile(PageFile()), "<title>shown</title>");
    ASSERT_EQ(platform::ReadWholeFile(Picture(2)), "p2");
    ASSERT_TRUE(platform::IsExistingFile(Background()));

    ReadTitleLeavingTheFolderAsItWas();
    EXPECT_EQ(platform::ReadWholeFile(PageFile()), "<title>shown</title>");
    EXPECT_EQ(browser.pages, std::vector<std::string>{PageFile()});
}

INSTANTIATE_TEST_SUITE_P(
    ProcessMsg, ProcessMsgTitleModeTest,
    ::testing::Values(
        TitleModeCase{"EmptyFile", "", "", ""},
        TitleModeCase{"NoPictures", ComposeMessage(Sample({})), Sample({}).link, "<html>T</html>"},
        TitleModeCase{"TwoPictures", ComposeMessage(Sample({"one", "two"})), Sample({}).link,
                      "<html>T</html>"},
        TitleModeCase{"NoTitleLine", ComposeMessage({"l", "<html></html>", {"p"}}), "l", ""},
        // Title mode reads no further than the page: a damaged picture record goes unnoticed.
        TitleModeCase{"DamagedPictureAfterThePage", ComposeMessage(Sample({})) + Le32(1000) + "x",
                      Sample({}).link, "<html>T</html>"}),
    [](const auto& info) { return std::string(info.param.name); });

// What title mode leaves: link, title and the text of the error raised (empty when none).
struct TitleOutcome {
    std::string link;
    std::string title;
    std::string error;
    bool operator==(const TitleOutcome&) const = default;
    friend void PrintTo(const TitleOutcome& o, std::ostream* os) {
        *os << "link \"" << o.link << "\", title \"" << o.title << "\", error \"" << o.error << '"';
    }
};

// Title mode as the definition reads it: the whole file read and unscrambled, link and page
// taken as its first two records, and the title found in the whole page.
TitleOutcome WholeFileTitleMode(const std::string& path, const std::string& linkBefore) {
    TitleOutcome outcome{linkBefore, "", ""};
    platform::InputFile file(path);
    MessageKey key;
    BuildMessageKey(key);
    MessageFileReader reader(file, key);
    reader.ReadWholeFile(file.Size());
    try {
        const MessageFileReader::Record link = ReadLinkRecord(reader, outcome.link);
        outcome.link = std::string(reader.BytesRead(link.offset, link.length));
        const std::optional<std::string_view> page = reader.ReadRecord();
        if (!page) {
            RaiseStreamReadError();
        }
        outcome.title = FindTitle(*page);
    } catch (const platform::Error& error) {
        outcome.error = error.what();
    }
    return outcome;
}

struct PartialReadCase {
    std::string name;
    friend void PrintTo(const PartialReadCase& c, std::ostream* os) { *os << c.name; }
    std::string content;  // unscrambled
};

class ProcessMsgPartialReadTest : public ProcessMsgTest,
                                  public ::testing::WithParamInterface<PartialReadCase> {};

// Title mode reads the file only as far as it must; link, title and error are those of a read
// of the whole file, with and without a picture list, damaged files included.
TEST_P(ProcessMsgPartialReadTest, GivesWhatAWholeFileReadGives) {
    const std::string message = WriteRawMessage(GetParam().content);
    const TitleOutcome expected = WholeFileTitleMode(message, "old link");
    for (const bool withList : {false, true}) {
        SCOPED_TRACE(withList ? "with a picture list" : "without a picture list");
        TitleOutcome actual{"old link", "old title", ""};
        pictures = {"stale entry"};
        try {
            LoadMessage(message, withList ? &pictures : nullptr, actual.link, nullptr, true,
                        actual.title);
        } catch (const platform::Error& error) {
            actual.error = error.what();
        }
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(pictures.empty(), withList);
    }
}

std::string Record(const std::string& bytes) {
    return Le32(static_cast<std::int32_t>(bytes.size())) + bytes;
}

std::vector<PartialReadCase> PartialReadCases() {
    const std::string link = Record("http://news.example.com/a?id=7");
    const std::string page = Record("<html>\r\n<title>T</title>\r\n</html>");
    std::vector<PartialReadCase> cases = {
        {"Empty", ""},
        {"LinkOnly", link},
        {"EmptyLinkAndPage", Le32(0) + Le32(0)},
        {"PageThenNoPicture", link + page},
        {"NulInThePage", link + Record(std::string("<p>\0<title>X</title>", 20))},
        {"NulAfterTheTitleLine", link + Record(std::string("<title>X</title>\n\0rest", 23))},
        {"NoTitleLine", link + Record("<html>\n<body>\r\n</html>") + Record("p")},
        {"LargePictureAfterASmallPage", link + page + Record(std::string(300000, 'j'))},
        {"LinkLengthMaximum", Le32(INT32_MAX) + std::string(26, 'l')},
        {"LinkLengthMinusOne", Le32(-1) + std::string(26, 'l')},
        {"PageLengthMaximum", link + Le32(INT32_MAX) + "<title>T</title>\n"},
        {"PageLengthMinusOne", link + Le32(-1) + "<title>T</title>\n"},
        {"PictureLengthMaximum", link + page + Le32(INT32_MAX) + "j"},
        {"PictureLengthMinusOne", link + page + Le32(-1) + "j"},
        // the title line whole in the first bytes, the page running past the end of the file
        {"TitleFoundButPageCutShort",
         link + Le32(50000) + "<title>T</title>\n" + std::string(30000, 'p')},
    };
    for (std::size_t cut = 1; cut < 4; ++cut) {
        cases.push_back({"LinkLengthCutTo" + std::to_string(cut), Le32(9).substr(0, cut)});
        cases.push_back({"PageLengthCutTo" + std::to_string(cut), link + Le32(9).substr(0, cut)});
    }
    for (const std::size_t keep : {std::size_t{1}, std::size_t{10}, std::size_t{29}}) {
        cases.push_back({"LinkCutAfter" + std::to_string(keep), link.substr(0, 4 + keep)});
    }
    for (const std::size_t keep : {std::size_t{1}, std::size_t{8}, std::size_t{20}}) {
        cases.push_back({"PageCutAfter" + std::to_string(keep), link + page.substr(0, 4 + keep)});
    }
    for (const std::size_t size : {0, 1, 13, 4096, 70000}) {
        cases.push_back({"PictureOf" + std::to_string(size) + "Bytes",
                         link + page + Record(std::string(size, 'j')) + Record("second")});
    }
    // The title line placed around the places where title mode stops looking or reading:
    // the windows it looks through, its first read and its stack buffer.
    for (const std::size_t at : {250, 256, 510, 1020, 2040, 4050, 4080, 4090, 65500, 65530}) {
        for (const std::size_t shift : {0, 3, 7}) {
            const std::string before = std::string(at - shift - 2, 'a') + "\r\n";
            const std::string name =
                "TitleLineNear" + std::to_string(at) + "Shift" + std::to_string(shift);
            cases.push_back({name, link + Record(before + "<title>Near</title>\r\nrest") +
                                       Record(std::string(5000, 'j'))});
            // a CR LF line end split where the reading stops; a GBK character whose trail byte
            // would begin the tag
            cases.push_back({name + "CrLf", link + Record(std::string(at - shift, 'b') +
                                                          "\r\n<title>A</title>\r\n")});
            cases.push_back(
                {name + "Gbk", link + Record(std::string(at - shift - 1, 'c') +
                                             "\x81<title>X</title>" + "\n<title>Y</title>\n")});
            cases.push_back({name + "NoLineEnd",
                             link + Record(std::string(at - shift, 'd') + "<title>Z</title>")});
        }
    }
    // A link longer than the stack buffer: the page length field lies beyond it.
    cases.push_back({"LinkLongerThanTheFirstReads",
                     Record(std::string(70000, 'l')) + Record("<title>After a long link</title>")});
    cases.push_back({"PageLengthCutAfterALongLink", Record(std::string(70000, 'l')) + "\x05\x00"});
    cases.push_back({"PageWithoutTitleLargerThanTheFirstReads",
                     link + Record(std::string(100000, 'e')) + Record("p")});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ProcessMsg, ProcessMsgPartialReadTest,
                         ::testing::ValuesIn(PartialReadCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ProcessMsgTest, TitleModeWithoutPictureListOrBrowser) {
    LoadMessage(WriteMessage({"l", "<title>x</title>", {}}), nullptr, link, nullptr, true, title);
    EXPECT_EQ(title, "x");
    EXPECT_EQ(link, "l");
}

TEST_F(ProcessMsgTest, PicturesOfAnEarlierLargerMessageStayUnlisted) {
    LoadMessage(WriteMessage(Sample({"a", "b", "c"}), "1=big.msg"), &pictures, link, &browser,
                false, title);
    LoadMessage(WriteMessage(Sample({"new"}), "1=small.msg"), &pictures, link, &browser, false,
                title);
    EXPECT_EQ(pictures, std::vector<std::string>{Picture(1)});
    EXPECT_EQ(platform::ReadWholeFile(Picture(1)), "new");
    EXPECT_EQ(platform::ReadWholeFile(Picture(3)), "c");
}

TEST_F(ProcessMsgTest, ReadsFileWhoseNameHasABackslashTrailByte) {
    // 乗 is 0x81 0x5C: its trail byte must not split the path
    const std::string path = WriteMessage({"l", "<title>x</title>", {}}, "\x81\x5C.msg");
    LoadMessage(path, nullptr, link, nullptr, true, title);
    EXPECT_EQ(title, "x");
}

struct MalformedCase {
    const char* name;
    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
    std::string content;  // unscrambled
    bool titleMode;
    std::string expectedLink;
    std::vector<std::string> picturesBefore;  // written before the faulty record
};

class ProcessMsgMalformedTest : public ProcessMsgTest,
                                public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(ProcessMsgMalformedTest, RaisesStreamReadErrorAndWritesNothingAfterIt) {
    const MalformedCase& c = GetParam();
    try {
        LoadMessage(WriteRawMessage(c.content), &pictures, link, &browser, c.titleMode, title);
        FAIL() << "no error raised";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "Stream read error");
    }
    EXPECT_EQ(link, c.expectedLink);
    EXPECT_EQ(title, "");
    std::vector<std::string> expectedNames;
    for (std::size_t i = 0; i < c.picturesBefore.size(); ++i) {
        expectedNames.push_back(Picture(static_cast<int>(i) + 1));
        EXPECT_EQ(platform::ReadWholeFile(expectedNames.back()), c.picturesBefore[i]);
    }
    EXPECT_EQ(pictures, expectedNames);
    EXPECT_FALSE(platform::IsExistingFile(Picture(static_cast<int>(expectedNames.size()) + 1)));
    EXPECT_FALSE(platform::IsExistingFile(Background()));
    EXPECT_FALSE(platform::IsExistingFile(PageFile()));
    EXPECT_TRUE(browser.pages.empty());
}

const std::string kLinkAndPage = ComposeMessage({"ab", "page", {}});

INSTANTIATE_TEST_SUITE_P(
    ProcessMsg, ProcessMsgMalformedTest,
    ::testing::Values(
        MalformedCase{"LinkBeyondEnd", Le32(100) + "ab", false, "", {}},
        MalformedCase{"NegativeLink", Le32(-4) + Le32(0) + Le32(0), false, "", {}},
        MalformedCase{"LinkLengthCutShort", std::string("\x01\x00", 2), true, "", {}},
        MalformedCase{"PageBeyondEnd", Le32(2) + "ab" + Le32(10) + "abc", true, "ab", {}},
        MalformedCase{"NegativePage", Le32(2) + "ab" + Le32(-1) + "abc", false, "ab", {}},
        MalformedCase{"PageLengthCutShort", Le32(2) + "ab" + "\x05", true, "ab", {}},
        MalformedCase{"FirstPictureBeyondEnd", kLinkAndPage + Le32(1000) + "x", false, "ab", {}},
        MalformedCase{
            "SecondPictureNegative", kLinkAndPage + Le32(1) + "x" + Le32(-2), false, "ab", {"x"}},
        MalformedCase{"ThirdPictureLengthCutShort",
                      kLinkAndPage + Le32(1) + "x" + Le32(0) + std::string("\x00\x00\x00", 3),
                      false,
                      "ab",
                      {"x", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without pictures the background file is the first one that view mode writes.
TEST_F(ProcessMsgTest, FileThatCannotBeCreatedNamesItsPath) {
    const std::string message = WriteMessage(Sample({}));
    const std::filesystem::path missingDir = scratch.Path() / "no such folder";
    scratch.PointTempAt(missingDir);
    try {
        LoadMessage(message, &pictures, link, &browser, false, title);
        FAIL() << "no error raised";
    } catch (const platform::Error& error) {
        const std::string expected =
            "Cannot create file \"" + missingDir.string() + "\\msgbg.gif\". ";
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
        EXPECT_GT(std::string(error.what()).size(), expected.size()) << "no system reason";
    }
    EXPECT_EQ(link, Sample({}).link);
    EXPECT_TRUE(pictures.empty());
    EXPECT_TRUE(browser.pages.empty());
}

TEST_F(ProcessMsgTest, TitleModeNeedsNoTemporaryDirectory) {
    const std::string message = WriteMessage(Sample({"one"}));
    const std::filesystem::path missingDir = scratch.Path() / "no such folder";
    scratch.PointTempAt(missingDir);
    LoadMessage(message, &pictures, link, &browser, true, title);
    EXPECT_EQ(title, "<html>T</html>");
    EXPECT_EQ(link, Sample({}).link);
    EXPECT_FALSE(std::filesystem::exists(missingDir));
    EXPECT_TRUE(browser.pages.empty());
}

#ifndef _WIN32
TEST_F(ProcessMsgTest, PageFileIsNotWrittenThroughAPlantedLink) {
    const std::filesystem::path victim = scratch.Path() / "victim.txt";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, scratch.Path() / "krvmsg.htm");
    EXPECT_THROW(LoadMessage(WriteMessage(Sample({})), &pictures, link, nullptr, false, title),
                 platform::Error);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}
#endif

struct TitleCase {
    const char* name;
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
    std::string page;
    std::string title;
};

class ProcessMsgTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ProcessMsgTitleTest, IsTheFirstTitleLineWithoutItsTags) {
    EXPECT_EQ(FindTitle(GetParam().page), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    ProcessMsg, ProcessMsgTitleTest,
    ::testing::Values(
        TitleCase{"Plain", "<html>\r\n<title>News</title>\r\n</html>", "News"},
        TitleCase{"OtherTagsAndSpacesStay", "  <b><title>A</title></b>", "  <b>A</b>"},
        TitleCase{"ClosingTagOnNextLine", "<title>Part one\nrest</title>", "Part one"},
        TitleCase{"FirstOfTwoLines", "<title>1</title>\r<title>2</title>", "1"},
        TitleCase{"SecondTitleOnLineStays", "<title>a</title><title>b</title>",
                  "a<title>b</title>"},
        TitleCase{"UpperCaseNotFound", "<TITLE>X</TITLE>", ""},
        TitleCase{"NulBeforeTitle", std::string("<p>\0<title>X</title>", 20), ""},
        TitleCase{"LoneCrAndLfEndLines", "a\rb\n<title>c</title>", "c"},
        TitleCase{"GbkText", test::Gbk("新闻<title>新</title>"), test::Gbk("新闻新")},
        // A 0x81 lead byte whose trail reads "<" hides a tag.
        TitleCase{"TagAtTrailByteNotFound", "\x81<title>X</title>", ""},
        TitleCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace krv
