#include "message_store/HistoryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "message_store/MessageRecords.h"
#include "message_store/MessageWriter.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"
#include "tests/message_store/RawRecords.h"
#include "tests/message_store/SystemPaths.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ThreadCount.h"

#ifdef _WIN32
#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#endif

namespace {

namespace fs = std::filesystem;
using krv::test::Gbk;
using krv::test::GbkPath;
using krv::test::SystemPath;

// The texts the listing builds, as it builds them: in GBK.
const std::string kYear = Gbk("年");
const std::string kMonth = Gbk("月");
const std::string kDay = Gbk("日");
const std::string kBing = Gbk("病");
// 乗: its trail byte is 0x5C, a backslash.
const std::string kBackslashTrail = "\x81\x5c";

std::string Caption(const std::string& y, const std::string& mo, const std::string& d,
                    const std::string& h, const std::string& mi, const std::string& s) {
    return y + kYear + mo + kMonth + d + kDay + " " + h + ":" + mi + ":" + s;
}

#ifndef _WIN32
// File descriptors the process holds open. Windows has no count that Wine keeps; there an open
// search shows itself by keeping its folder from being removed.
std::size_t OpenDescriptorCount() {
    const auto entries = fs::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fs::begin(entries), fs::end(entries)));
}
#endif

// What a listing holds open, taken before it and checked after it: natively the open descriptors
// are counted; everywhere an open search keeps its folder from being removed.
class OpenHandleCheck {
  public:
    OpenHandleCheck() {
#ifndef _WIN32
        before_ = OpenDescriptorCount();
#endif
    }

    void ExpectReleased(const fs::path& root) const {
#ifndef _WIN32
        EXPECT_EQ(OpenDescriptorCount(), before_);
#endif
        std::error_code removeError;
        fs::remove_all(root, removeError);
        EXPECT_FALSE(removeError) << removeError.message();
    }

  private:
    std::size_t before_ = 0;
};

std::string PageWithTitle(const std::string& title) {
    return "<html><head>\r\n<title>" + title + "</title>\r\n</head><body>x</body></html>";
}

// Names and captions hold GBK bytes: shown escaped in test names and messages.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return out;
}

struct Listed {
    std::vector<krv::HistoryEntry> entries;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : entries) {
            names.push_back(entry.fileName);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A scratch application folder; its history folder is written with backslashes, as the store
// always does.
class HistoryFolderTest : public ::testing::Test {
  protected:
    // The history folder inside a folder of the given (GBK) name below the scratch folder.
    std::string MakeHistoryDir(const std::string& appFolder = "app") {
        const fs::path app = root_ / SystemPath(appFolder);
        history_ = app / "history";
        fs::create_directories(history_);
        return krv::HistoryDir(GbkPath(app) + "\\");
    }

    static void WriteMessage(const std::string& historyDir, const std::string& name,
                             const std::string& title, const std::string& link = "http://x/") {
        platform::WriteWholeFile(krv::MessagePath(historyDir, name),
                                 krv::PackMessage({link, PageWithTitle(title), {}}));
    }

    // A message file whose (unscrambled) content the writer would never produce.
    static void WriteRawMessage(const std::string& historyDir, const std::string& name,
                                std::string content) {
        krv::MessageKey key;
        krv::BuildMessageKey(key);
        krv::ScrambleContent(key, content);
        platform::WriteWholeFile(krv::MessagePath(historyDir, name), content);
    }

    static Listed List(const std::string& historyDir, const std::string& category) {
        Listed listed;
        krv::ListCategoryMessages(historyDir, category, [&](const krv::HistoryEntry& entry) {
            listed.entries.push_back(entry);
        });
        return listed;
    }

    const krv::test::ScratchFolder scratch_;
    const fs::path root_ = scratch_.Path();
    fs::path history_;  // the last history folder made, in the system's form
};

struct CaptionCase {
    std::string name;
    std::string caption;
};

void PrintTo(const CaptionCase& c, std::ostream* out) {
    *out << '"' << Printable(c.name) << '"';
}

class HistoryFolderCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(HistoryFolderCaptionTest, ReadsTheDateFieldsFromTheName) {
    EXPECT_EQ(krv::MessageDateCaption(GetParam().name), GetParam().caption);
}

const std::string kJune = Caption("2005", "06", "01", "12", "30", "45");

INSTANTIATE_TEST_SUITE_P(
    Names, HistoryFolderCaptionTest,
    ::testing::Values(
        CaptionCase{"3=xyz20050601123045.msg", kJune},
        // The same caption byte by byte: 年, 月 and 日 in GBK.
        CaptionCase{"3=xyz20050601123045.msg",
                    "2005\xc4\xea"
                    "06\xd4\xc2"
                    "01\xc8\xd5 12:30:45"},
        CaptionCase{"3=xyz20050601123045extra.msg", kJune},
        CaptionCase{"3=xyz2005.msg", Caption("2005", "", "", "", "", "")},
        CaptionCase{"3=x.msg", Caption("", "", "", "", "", "")},
        CaptionCase{"3=xy.msg", Caption("", "", "", "", "", "")},
        CaptionCase{"abc20050601123045.msg", kJune}, CaptionCase{"3=a=b20050601123045.msg", kJune},
        CaptionCase{"3=xyzABCD0102030405.msg", Caption("ABCD", "01", "02", "03", "04", "05")},
        CaptionCase{"3=xyz20050601123045", kJune}, CaptionCase{"3=xyz20050601123045.v2.msg", kJune},
        // Only the last "." starts the extension.
        CaptionCase{"3=x.z20050601123045.msg", kJune},
        CaptionCase{"3=x.z20050601123045.v2.msg", kJune},
        CaptionCase{"12=xyz19991231235959.msg", Caption("1999", "12", "31", "23", "59", "59")},
        // A double-byte character is copied as it stands, even across a field end.
        CaptionCase{"3=xyz" + kBing + "050601123045.msg",
                    Caption(kBing + "05", "06", "01", "12", "30", "45")},
        CaptionCase{
            "3=xyz200" + kBing + "601123045.msg",
            Caption("200" + kBing.substr(0, 1), kBing.substr(1) + "6", "01", "12", "30", "45")},
        CaptionCase{".msg", Caption("", "", "", "", "", "")},
        CaptionCase{"", Caption("", "", "", "", "", "")}));

struct CompareCase {
    std::string first;
    std::string second;
    int expected;
};

void PrintTo(const CompareCase& c, std::ostream* out) {
    *out << '"' << Printable(c.first) << "\" vs \"" << Printable(c.second) << '"';
}

class HistoryFolderCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(HistoryFolderCompareTest, OrdersCaptionsByDescendingBytes) {
    EXPECT_EQ(krv::CompareDateCaptions(GetParam().first, GetParam().second), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, HistoryFolderCompareTest,
    ::testing::Values(CompareCase{kJune, kJune, 0}, CompareCase{"", "", 0},
                      // Newer goes first: the later date gives a positive result when it is second.
                      CompareCase{Caption("2005", "06", "01", "12", "30", "45"),
                                  Caption("2006", "06", "01", "12", "30", "45"), '6' - '5'},
                      CompareCase{Caption("2006", "06", "01", "12", "30", "45"),
                                  Caption("2005", "06", "01", "12", "30", "45"), '5' - '6'},
                      CompareCase{Caption("2005", "06", "01", "12", "30", "45"),
                                  Caption("2005", "06", "01", "12", "30", "47"), 2},
                      // Bytes are unsigned: a caption without a year sorts before every dated one.
                      CompareCase{kJune, Caption("", "", "", "", "", ""), 0xc4 - '2'},
                      CompareCase{Caption("", "", "", "", "", ""), kJune, '2' - 0xc4},
                      // A prefix: the length difference decides.
                      CompareCase{"2005", "2005" + kYear, 2},
                      CompareCase{"2005" + kYear, "2005", -2},
                      // No letter case and no locale.
                      CompareCase{"a", "B", 'B' - 'a'}));

TEST_F(HistoryFolderTest, DeleteMessageFileTellsTheFileIsGone) {
    const std::string dir = MakeHistoryDir();
    WriteMessage(dir, "1=xyz20050601123045.msg", "t");
    ASSERT_TRUE(platform::IsExistingFile(krv::MessagePath(dir, "1=xyz20050601123045.msg")));

    EXPECT_TRUE(krv::DeleteMessageFile(dir, "1=xyz20050601123045.msg"));
    EXPECT_FALSE(platform::IsExistingFile(krv::MessagePath(dir, "1=xyz20050601123045.msg")));
    // Already missing counts as gone.
    EXPECT_TRUE(krv::DeleteMessageFile(dir, "1=xyz20050601123045.msg"));
}

struct MembershipCase {
    std::string name;
    bool listed;
    std::string caption = {};  // of a listed name
};

void PrintTo(const MembershipCase& c, std::ostream* out) {
    *out << '"' << Printable(c.name) << (c.listed ? "\" listed" : "\" not listed");
}

class HistoryFolderMembershipTest : public HistoryFolderTest,
                                    public ::testing::WithParamInterface<MembershipCase> {};

// Each name alone in the folder of category 1: listed with its caption and title, or not at all.
TEST_P(HistoryFolderMembershipTest, ListsTheWholeNamesOfTheCategory) {
    const std::string dir = MakeHistoryDir();
    WriteMessage(dir, GetParam().name, "Title " + kBing);

    const Listed listed = List(dir, "1");

    if (!GetParam().listed) {
        EXPECT_TRUE(listed.entries.empty());
        return;
    }
    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_EQ(listed.entries[0].fileName, GetParam().name);
    EXPECT_EQ(listed.entries[0].dateCaption, GetParam().caption);
    EXPECT_EQ(listed.entries[0].title, "Title " + kBing);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HistoryFolderMembershipTest,
    ::testing::Values(MembershipCase{"1=xyz20050601123045.msg", true, kJune},
                      MembershipCase{"1=xyz20050601123045.MSG", true, kJune},
                      MembershipCase{"1=xyz20050601123045.mSg", true, kJune},
                      MembershipCase{"1=.msg", true, Caption("", "", "", "", "", "")},
                      // The character counts two of the three bytes.
                      MembershipCase{"1=" + kBing + "xyz20050601123045.msg", true,
                                     Caption("yz20", "05", "06", "01", "12", "30")},
                      MembershipCase{"11=xyz20050601123045.msg", false},
                      MembershipCase{"01=xyz20050601123045.msg", false},
                      MembershipCase{"x1=xyz20050601123045.msg", false},
                      MembershipCase{"1xyz20050601123045.msg", false},
                      MembershipCase{"1=abcdef.msgx", false},
                      MembershipCase{"1=xyz20050601123045.msg.bak", false},
                      MembershipCase{"1=xyz20050601123045msg", false}));

TEST_F(HistoryFolderTest, ListsEveryMessageOfTheCategoryAndNoOther) {
    const std::string dir = MakeHistoryDir();
    WriteMessage(dir, "4=xyz20050601123045.msg", "one");
    WriteMessage(dir, "4=xyz20060601123045.msg", "two");
    WriteMessage(dir, "4=xyz20070601123045.msg", "three");
    WriteMessage(dir, "3=xyz20070601123045.msg", "other");

    const Listed listed = List(dir, "4");

    EXPECT_EQ(listed.Names(),
              (std::vector<std::string>{"4=xyz20050601123045.msg", "4=xyz20060601123045.msg",
                                        "4=xyz20070601123045.msg"}));
    for (const auto& entry : listed.entries) {
        EXPECT_EQ(entry.title, entry.fileName == "4=xyz20050601123045.msg"   ? "one"
                               : entry.fileName == "4=xyz20060601123045.msg" ? "two"
                                                                             : "three");
    }
}

TEST_F(HistoryFolderTest, MatchingFolderIsAnEntryWithEmptyTitle) {
    const std::string dir = MakeHistoryDir();
    fs::create_directory(history_ / "2=xyz20050601123045.msg");

    const Listed listed = List(dir, "2");

    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_EQ(listed.entries[0].fileName, "2=xyz20050601123045.msg");
    EXPECT_EQ(listed.entries[0].dateCaption, kJune);
    EXPECT_EQ(listed.entries[0].title, "");
    EXPECT_EQ(listed.entries[0].readError, "");
}

TEST_F(HistoryFolderTest, MissingHistoryFolderListsNothing) {
    const std::string dir = krv::HistoryDir(GbkPath(root_) + "\\");
    for (const char* category : {"1", "2", "3", "4", "5", "6", "7"}) {
        EXPECT_TRUE(List(dir, category).entries.empty()) << category;
    }
    EXPECT_FALSE(fs::exists(root_ / "history"));
}

// A backslash that is the trail byte of a character in the application's path is no separator.
TEST_F(HistoryFolderTest, ListsBelowAFolderWithDoubleByteName) {
    const std::string dir = MakeHistoryDir("app" + kBackslashTrail);
    WriteMessage(dir, "5=xyz20050601123045.msg", "found");

    const Listed listed = List(dir, "5");

    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_EQ(listed.entries[0].title, "found");
}

TEST_F(HistoryFolderTest, FileGoneSinceTheSearchGivesEmptyTitleAndListingGoesOn) {
    const std::string dir = MakeHistoryDir();
    const std::vector<std::string> names{"6=xyz20050601123045.msg", "6=xyz20060601123045.msg",
                                         "6=xyz20070601123045.msg"};
    const std::map<std::string, std::string> captions{
        {names[0], Caption("2005", "06", "01", "12", "30", "45")},
        {names[1], Caption("2006", "06", "01", "12", "30", "45")},
        {names[2], Caption("2007", "06", "01", "12", "30", "45")}};
    for (const auto& name : names) {
        WriteMessage(dir, name, "present");
    }

    // The first entry's handler deletes the other two before a listing that reads nothing ahead
    // reads them.
    Listed listed;
    krv::ListCategoryMessages(
        dir, "6",
        [&](const krv::HistoryEntry& entry) {
            if (listed.entries.empty()) {
                for (const auto& name : names) {
                    if (name != entry.fileName) {
                        ASSERT_TRUE(krv::DeleteMessageFile(dir, name));
                    }
                }
            }
            listed.entries.push_back(entry);
        },
        krv::ReadAheadDepth{1, 1});

    ASSERT_EQ(listed.Names(), names);
    EXPECT_EQ(listed.entries[0].title, "present");
    for (std::size_t i = 1; i < listed.entries.size(); ++i) {
        EXPECT_EQ(listed.entries[i].title, "") << listed.entries[i].fileName;
        EXPECT_EQ(listed.entries[i].readError, "") << listed.entries[i].fileName;
        EXPECT_EQ(listed.entries[i].dateCaption, captions.at(listed.entries[i].fileName));
    }
}

// A handler's error part-way reaches the caller, the entries before it stay handed over, and
// the folder search is released: no descriptor stays open and the folder can be removed.
TEST_F(HistoryFolderTest, HandlerErrorPartWayReleasesTheSearch) {
    const std::string dir = MakeHistoryDir();
    for (const char* name : {"7=xyz20050601123045.msg", "7=xyz20060601123045.msg",
                             "7=xyz20070601123045.msg", "7=xyz20080601123045.msg"}) {
        WriteMessage(dir, name, "good");
    }

    const OpenHandleCheck handles;
    Listed listed;
    std::string error;
    try {
        krv::ListCategoryMessages(dir, "7", [&](const krv::HistoryEntry& entry) {
            listed.entries.push_back(entry);
            if (listed.entries.size() == 3) {
                throw platform::Error("handler failed");
            }
        });
    } catch (const platform::Error& e) {
        error = e.what();
    }

    EXPECT_EQ(error, "handler failed");
    EXPECT_EQ(listed.entries.size(), 3u);
    for (const auto& entry : listed.entries) {
        EXPECT_EQ(entry.title, "good");
    }
    handles.ExpectReleased(root_);
    EXPECT_FALSE(fs::exists(root_));
}

struct DamageCase {
    const char* name;
    std::string content;  // unscrambled
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class HistoryFolderDamagedTest : public HistoryFolderTest,
                                 public ::testing::WithParamInterface<DamageCase> {};

const std::vector<std::string> kCategorySeven{"7=xyz20050601123045.msg", "7=xyz20060601123045.msg",
                                              "7=xyz20070601123045.msg", "7=xyz20080601123045.msg",
                                              "7=xyz20090601123045.msg"};
const std::map<std::string, std::string> kCategorySevenCaptions{
    {kCategorySeven[0], Caption("2005", "06", "01", "12", "30", "45")},
    {kCategorySeven[1], Caption("2006", "06", "01", "12", "30", "45")},
    {kCategorySeven[2], Caption("2007", "06", "01", "12", "30", "45")},
    {kCategorySeven[3], Caption("2008", "06", "01", "12", "30", "45")},
    {kCategorySeven[4], Caption("2009", "06", "01", "12", "30", "45")}};

// A damaged message in the middle of its category is handed over with its date caption, an
// empty title and the reader's error; every other message of the category comes with its title,
// and the search is released at the end all the same.
TEST_P(HistoryFolderDamagedTest, IsListedWithItsErrorAndTheListingGoesOn) {
    const std::string dir = MakeHistoryDir();
    const std::string& damaged = kCategorySeven[2];
    for (const auto& name : kCategorySeven) {
        if (name == damaged) {
            WriteRawMessage(dir, name, GetParam().content);
        } else {
            WriteMessage(dir, name, "good " + name);
        }
    }

    const OpenHandleCheck handles;
    Listed listed;
    ASSERT_NO_THROW(listed = List(dir, "7"));

    ASSERT_EQ(listed.Names(), kCategorySeven);
    for (const auto& entry : listed.entries) {
        EXPECT_EQ(entry.dateCaption, kCategorySevenCaptions.at(entry.fileName));
        if (entry.fileName == damaged) {
            EXPECT_EQ(entry.title, "");
            EXPECT_EQ(entry.readError, "Stream read error");
        } else {
            EXPECT_EQ(entry.title, "good " + entry.fileName);
            EXPECT_EQ(entry.readError, "") << entry.fileName;
        }
    }
    handles.ExpectReleased(root_);
}

using krv::test::Le32;
const std::string kLink = "http://x/";

INSTANTIATE_TEST_SUITE_P(
    Damage, HistoryFolderDamagedTest,
    ::testing::Values(
        DamageCase{"PageBeyondEnd", Le32(9) + kLink + Le32(1000) + PageWithTitle("cut")},
        DamageCase{"NegativePage", Le32(9) + kLink + Le32(-1) + PageWithTitle("hidden")},
        DamageCase{"PageLengthCutShort", Le32(9) + kLink + std::string("\x05\x00", 2)},
        DamageCase{"LinkBeyondEnd", Le32(1000) + kLink}),
    [](const auto& info) { return std::string(info.param.name); });

// The temporary directory belongs to the preview: a listing creates nothing there and leaves a
// page set that the browser may still be loading as it was, whatever the messages hold.
TEST_F(HistoryFolderTest, ListingLeavesTheTemporaryDirectoryAsItWas) {
    const std::string dir = MakeHistoryDir();
    WriteMessage(dir, "3=xyz20050601123045.msg", "one");
    platform::WriteWholeFile(
        krv::MessagePath(dir, "3=xyz20060601123045.msg"),
        krv::PackMessage({"http://two/", PageWithTitle("two"), {"picture 1", "picture 2"}}));
    WriteRawMessage(dir, "3=xyz20070601123045.msg", Le32(9) + kLink + Le32(-1));
    krv::test::ScratchFolder temp;
    temp.PointTempAt(temp.Path());

    const Listed fromEmpty = List(dir, "3");
    EXPECT_EQ(fromEmpty.entries.size(), 3u);
    EXPECT_TRUE(temp.Content().empty());

    platform::WriteWholeFile(temp.StorePath() + krv::kPageFileName, std::string("the preview"));
    platform::WriteWholeFile(temp.StorePath() + krv::kBackgroundFileName, std::string("GIF89a"));
    platform::WriteWholeFile(temp.StorePath() + krv::PictureFileName(1), std::string("jpeg"));
    const auto before = temp.Content();
    ASSERT_EQ(before.size(), 3u);

    const Listed withPageSet = List(dir, "3");
    EXPECT_EQ(withPageSet.entries.size(), 3u);
    EXPECT_EQ(temp.Content(), before);
}

#ifdef _WIN32
// A message file that another program holds open without sharing cannot be opened for reading:
// it is handed over with its caption, an empty title and the reason naming its path, and the
// rest of the category with their titles. Once let go it lists as usual.
TEST_F(HistoryFolderTest, MessageHeldOpenWithoutSharingIsListedWithTheReason) {
    const std::string dir = MakeHistoryDir();
    const std::vector<std::string> names{"2=xyz20050601123045.msg", "2=xyz20060601123045.msg",
                                         "2=xyz20070601123045.msg"};
    for (const auto& name : names) {
        WriteMessage(dir, name, "title " + name);
    }
    const std::string& held = names[1];
    const std::string heldPath = krv::MessagePath(dir, held);
    base::win32::UniqueFileHandle holder(::CreateFileW(base::win32::Widen(heldPath).c_str(),
                                                       GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder) << "CreateFileW failed: " << ::GetLastError();

    const Listed listed = List(dir, "2");

    ASSERT_EQ(listed.Names(), names);
    const std::map<std::string, std::string> captions{
        {names[0], Caption("2005", "06", "01", "12", "30", "45")},
        {names[1], Caption("2006", "06", "01", "12", "30", "45")},
        {names[2], Caption("2007", "06", "01", "12", "30", "45")}};
    const std::string expected = "Cannot open file \"" + heldPath + "\". ";
    for (const auto& entry : listed.entries) {
        EXPECT_EQ(entry.dateCaption, captions.at(entry.fileName));
        if (entry.fileName == held) {
            EXPECT_EQ(entry.title, "");
            EXPECT_EQ(entry.readError.substr(0, expected.size()), expected) << entry.readError;
            EXPECT_GT(entry.readError.size(), expected.size()) << "no system reason";
        } else {
            EXPECT_EQ(entry.title, "title " + entry.fileName);
            EXPECT_EQ(entry.readError, "") << entry.fileName;
        }
    }

    holder.Reset();
    for (const auto& entry : List(dir, "2").entries) {
        EXPECT_EQ(entry.title, "title " + entry.fileName);
        EXPECT_EQ(entry.readError, "") << entry.fileName;
    }
}
#endif

// What may stand at a place of the search order in place of a message.
enum class Odd {
    Damaged,  // refused by the reader
    Folder,   // a folder of a message's name, which is no file
#ifndef _WIN32
    Gone,  // a link to nothing: the search finds it, and there is no file to read
#endif
};

// A folder of messages, some of them odd at a fraction of the search order (0 the first,
// 1 the last).
struct FolderCase {
    const char* name;
    int files;
    std::vector<std::pair<double, Odd>> odd;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

// The listing as it read before reads were put in flight: each file as the search finds it.
std::vector<krv::HistoryEntry> ListOneByOne(const std::string& historyDir,
                                            const std::string& category) {
    std::vector<krv::HistoryEntry> entries;
    platform::FindFiles(historyDir + category + "=*.msg", [&](const platform::FoundEntry& found) {
        krv::HistoryEntry entry{found.name, krv::MessageDateCaption(found.name), {}, {}};
        std::string link;
        try {
            krv::LoadMessage(krv::MessagePath(historyDir, found.name), nullptr, link, nullptr, true,
                             entry.title);
        } catch (const platform::Error& error) {
            entry.readError = error.what();
        }
        entries.push_back(entry);
    });
    return entries;
}

std::vector<std::string> Flattened(const std::vector<krv::HistoryEntry>& entries) {
    std::vector<std::string> fields;
    for (const auto& entry : entries) {
        fields.insert(fields.end(), {Printable(entry.fileName), Printable(entry.dateCaption),
                                     Printable(entry.title), entry.readError});
    }
    return fields;
}

class HistoryFolderReadAheadTest : public HistoryFolderTest,
                                   public ::testing::WithParamInterface<FolderCase> {};

TEST_P(HistoryFolderReadAheadTest, ListsWhatOneByOneReadsList) {
    const std::string dir = MakeHistoryDir();
    for (int n = 0; n < GetParam().files; ++n) {
        WriteMessage(dir, "4=xyz" + std::to_string(20050101120000 + n * 100) + ".msg",
                     "title " + std::to_string(n), "http://x/" + std::to_string(n));
    }
    // The odd files take the places of messages in the order that the search finds them.
    std::vector<std::string> found;
    platform::FindFiles(dir + "4=*.msg",
                        [&](const platform::FoundEntry& entry) { found.push_back(entry.name); });
    for (const auto& [fraction, odd] : GetParam().odd) {
        const std::string& name =
            found[static_cast<std::size_t>(fraction * static_cast<double>(found.size() - 1))];
        const fs::path path = history_ / SystemPath(name);
        switch (odd) {
            case Odd::Damaged:
                WriteRawMessage(dir, name, krv::test::Le32(9) + kLink + krv::test::Le32(1000));
                break;
            case Odd::Folder:
                fs::remove(path);
                fs::create_directory(path);
                break;
#ifndef _WIN32
            case Odd::Gone:
                fs::remove(path);
                fs::create_symlink(history_ / "nothing", path);
                break;
#endif
        }
    }
    const std::vector<std::string> expected = Flattened(ListOneByOne(dir, "4"));

    for (const krv::ReadAheadDepth depth :
         {krv::ReadAheadDepth{2, 3}, krv::ReadAheadDepth{2, 3, std::chrono::microseconds(0), 4},
          krv::MachineReadAheadDepth(), krv::MachineRunsReadAheadDepth()}) {
        SCOPED_TRACE(std::to_string(depth.threads) + " threads, window " +
                     std::to_string(depth.window) + ", runs of " + std::to_string(depth.run));
        const std::size_t threads = krv::test::ThreadCount();
#ifndef _WIN32
        const std::size_t descriptors = OpenDescriptorCount();
#endif
        std::vector<krv::HistoryEntry> entries;
        krv::ListCategoryMessages(
            dir, "4", [&](const krv::HistoryEntry& entry) { entries.push_back(entry); }, depth);

        EXPECT_EQ(Flattened(entries), expected);
        EXPECT_EQ(krv::test::ThreadCountOnceJoinedEnd(threads), threads);
#ifndef _WIN32
        EXPECT_EQ(OpenDescriptorCount(), descriptors);
#endif
    }
}

// The machine reads at least 16 files ahead; 80 files are more than it holds one by one, and
// more than the small depths hold in runs.
INSTANTIATE_TEST_SUITE_P(
    ReadAhead, HistoryFolderReadAheadTest,
    ::testing::Values(FolderCase{"Empty", 0, {}}, FolderCase{"OneFile", 1, {}},
                      FolderCase{"MoreThanTheReadAhead", 80, {}},
                      FolderCase{"DamagedAtStartMiddleAndEnd",
                                 80,
                                 {{0, Odd::Damaged}, {0.5, Odd::Damaged}, {1, Odd::Damaged}}},
                      FolderCase{"FoldersAtStartMiddleAndEnd",
                                 40,
                                 {{0, Odd::Folder}, {0.5, Odd::Folder}, {1, Odd::Folder}}},
#ifndef _WIN32
                      FolderCase{"GoneAtStartMiddleAndEnd",
                                 40,
                                 {{0, Odd::Gone}, {0.5, Odd::Gone}, {1, Odd::Gone}}},
#endif
                      FolderCase{"OnlyDamaged", 1, {{0, Odd::Damaged}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
