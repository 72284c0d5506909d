// The reader and the listing when the file system works against them: message files held or
// changed by other programs, a temporary directory that cannot take the page set, a history
// folder that is missing or no folder, impossible record lengths, very large files and names
// that code page 936 cannot hold. Each fault ends in a clear error or a quiet, listed entry, and
// nothing on disk is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "message_store/HistoryFolder.h"
#include "message_store/MessageRecords.h"
#include "message_store/MessageWriter.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"
#include "tests/message_store/RawRecords.h"
#include "tests/message_store/SystemPaths.h"
#include "tests/support/ScratchFolder.h"

#ifdef _WIN32
#include "base/win32/SystemError.h"
#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#endif

namespace {

namespace fs = std::filesystem;
using krv::test::GbkPath;
using krv::test::Le32;
using krv::test::SystemPath;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Scrambled(std::string content) {
    krv::MessageKey key;
    krv::BuildMessageKey(key);
    krv::ScrambleContent(key, content);
    return content;
}

std::string Page(const std::string& title) {
    return "<html>\r\n<title>" + title + "</title>\r\n</html>";
}

// The error that an operation raised, or nothing.
template <typename Operation>
std::optional<std::string> ErrorOf(Operation&& operation) {
    try {
        operation();
    } catch (const platform::Error& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// An error names its file and then gives the system's reason after it.
::testing::AssertionResult NamesFileWithReason(const std::optional<std::string>& error,
                                               const std::string& what, const std::string& path) {
    const std::string start = what + " \"" + path + "\". ";
    if (!error) {
        return ::testing::AssertionFailure() << "no error; expected " << start;
    }
    if (error->rfind(start, 0) != 0 || error->size() == start.size()) {
        return ::testing::AssertionFailure()
               << "\"" << *error << "\" is not " << start << "<reason>";
    }
    return ::testing::AssertionSuccess();
}

// The picture the program carries as resource "bg".
std::string Background() {
    const std::span<const char> bytes = platform::Resource("bg", "FILE");
    return {bytes.begin(), bytes.end()};
}

class RecordingBrowser : public krv::PageBrowser {
  public:
    void NavigatePage(const std::string& pagePath) override { pages.push_back(pagePath); }
    std::vector<std::string> pages;
};

// A program folder with its history folder and a temporary directory, both in one scratch
// folder; the page set of a preview lands in the latter.
class FileSystemFaultsTest : public ::testing::Test {
  protected:
    FileSystemFaultsTest() {
        fs::create_directories(HistorySystemPath());
        fs::create_directories(TempSystemPath());
        scratch_.PointTempAt(TempSystemPath());
    }

    fs::path HistorySystemPath() const { return scratch_.Path() / "app" / "history"; }
    fs::path TempSystemPath() const { return scratch_.Path() / "temp"; }
    std::string HistoryDir() const {
        return krv::HistoryDir(GbkPath(scratch_.Path() / "app") + "\\");
    }
    std::string TempDir() const { return GbkPath(TempSystemPath()) + "\\"; }
    std::string MessagePath(const std::string& name) const {
        return krv::MessagePath(HistoryDir(), name);
    }

    void WriteMessage(const std::string& name, const krv::MessageParts& parts) const {
        platform::WriteWholeFile(MessagePath(name), krv::PackMessage(parts));
    }
    void WriteRawMessage(const std::string& name, const std::string& content) const {
        platform::WriteWholeFile(MessagePath(name), Scrambled(content));
    }

    // Every entry of the temporary directory: a file with its bytes, a folder as "<folder>".
    std::map<std::string, std::string> TempContent() const {
        std::map<std::string, std::string> content;
        for (const auto& entry : fs::directory_iterator(TempSystemPath())) {
            content[GbkPath(entry.path().filename())] =
                entry.is_directory() ? "<folder>" : ReadBytes(entry.path());
        }
        return content;
    }

    std::vector<krv::HistoryEntry> List(const std::string& category) const {
        std::vector<krv::HistoryEntry> entries;
        krv::ListCategoryMessages(HistoryDir(), category, [&](const krv::HistoryEntry& entry) {
            entries.push_back(entry);
        });
        return entries;
    }

    // A preview of the message file: view mode into the temporary directory.
    std::optional<std::string> Preview(const std::string& name) {
        std::string title;
        return ErrorOf([&] {
            krv::LoadMessage(MessagePath(name), &pictures_, link_, &browser_, false, title);
        });
    }

    krv::test::ScratchFolder scratch_;
    std::vector<std::string> pictures_{"stale entry"};
    std::string link_ = "old link";
    RecordingBrowser browser_;
};

const krv::MessageParts kOld{"http://old/", Page("old"), {"old 1", "old 2", "old 3"}};
const krv::MessageParts kNew{"http://new/", Page("new"), {"new 1", "new 2"}};

#ifdef _WIN32

using base::win32::UniqueFileHandle;
using base::win32::Widen;

UniqueFileHandle OpenElsewhere(const fs::path& path, DWORD access, DWORD share) {
    return UniqueFileHandle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Another program holds a message file open. The reader shares the file with readers only, so
// every holder that writes, or that shares nothing, keeps it from being read.
struct HolderCase {
    const char* name;
    DWORD access;
    DWORD share;
    bool readable;
};

void PrintTo(const HolderCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSystemFaultsHeldMessageTest : public FileSystemFaultsTest,
                                        public ::testing::WithParamInterface<HolderCase> {};

TEST_P(FileSystemFaultsHeldMessageTest, IsRefusedWithItsPathAndNothingIsWritten) {
    const std::vector<std::string> names{"2=xyz20050601120000.msg", "2=xyz20050701120000.msg",
                                         "2=xyz20050801120000.msg"};
    for (const auto& name : names) {
        WriteMessage(name, {"http://" + name, Page(name), {"picture"}});
    }
    const std::string& held = names[1];
    const std::string heldBytes = ReadBytes(SystemPath(MessagePath(held)));
    UniqueFileHandle holder =
        OpenElsewhere(SystemPath(MessagePath(held)), GetParam().access, GetParam().share);
    ASSERT_TRUE(holder) << "CreateFileW failed: " << ::GetLastError();
    ASSERT_TRUE(Preview(names[0]) == std::nullopt);
    const auto pageSet = TempContent();
    link_ = "old link";

    const std::vector<krv::HistoryEntry> entries = List("2");
    const std::optional<std::string> previewError = Preview(held);

    ASSERT_EQ(entries.size(), names.size());
    for (const auto& entry : entries) {
        const bool refused = entry.fileName == held && !GetParam().readable;
        EXPECT_EQ(entry.title, refused ? "" : entry.fileName);
        if (refused) {
            EXPECT_TRUE(
                NamesFileWithReason(entry.readError, "Cannot open file", MessagePath(held)));
        } else {
            EXPECT_EQ(entry.readError, "") << entry.fileName;
        }
    }
    if (GetParam().readable) {
        EXPECT_EQ(previewError, std::nullopt);
        EXPECT_EQ(link_, "http://" + held);
    } else {
        EXPECT_TRUE(NamesFileWithReason(previewError, "Cannot open file", MessagePath(held)));
        EXPECT_EQ(link_, "old link");
        EXPECT_TRUE(pictures_.empty());
        EXPECT_EQ(browser_.pages.size(), 1u);
        EXPECT_EQ(TempContent(), pageSet);
    }
    holder.Reset();
    EXPECT_EQ(ReadBytes(SystemPath(MessagePath(held))), heldBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, FileSystemFaultsHeldMessageTest,
    ::testing::Values(HolderCase{"WriterSharingEverything", GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
                      HolderCase{"WriterSharingReads", GENERIC_WRITE, FILE_SHARE_READ, false},
                      HolderCase{"ReaderWriterSharingNothing", GENERIC_READ | GENERIC_WRITE, 0,
                                 false},
                      HolderCase{"ReaderSharingNothing", GENERIC_READ, 0, false},
                      HolderCase{"ReaderSharingReads", GENERIC_READ, FILE_SHARE_READ, true}),
    [](const auto& info) { return std::string(info.param.name); });

#else

// POSIX has no share modes: a message file that another program is still writing is read as it
// stands. Cut inside its page it is refused as damaged; nothing is written for it, and once the
// writer has finished it reads as usual.
TEST_F(FileSystemFaultsTest, MessageStillBeingWrittenIsReadAsItStands) {
    const std::string name = "2=xyz20050701120000.msg";
    const std::string bytes = krv::PackMessage({"http://jul/", Page("july"), {"picture"}});
    std::ofstream writer(SystemPath(MessagePath(name)), std::ios::binary);
    writer.write(bytes.data(), 30);
    writer.flush();
    ASSERT_TRUE(writer);

    const std::vector<krv::HistoryEntry> entries = List("2");
    const std::optional<std::string> previewError = Preview(name);

    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, "");
    EXPECT_EQ(entries[0].readError, "Stream read error");
    EXPECT_EQ(previewError, "Stream read error");
    EXPECT_TRUE(pictures_.empty());
    EXPECT_TRUE(browser_.pages.empty());
    EXPECT_TRUE(TempContent().empty());

    writer.write(bytes.data() + 30, static_cast<std::streamsize>(bytes.size() - 30));
    writer.close();
    ASSERT_EQ(List("2").at(0).title, "july");
    EXPECT_EQ(Preview(name), std::nullopt);
    EXPECT_EQ(ReadBytes(TempSystemPath() / "krvmsg.htm"), Page("july"));
}

#endif

// One file of the page set cannot be created: a folder of its name is in the way, or (Windows) a
// program still reads it without letting others write, as a browser may. The preview raises the
// error with that file's path; what it wrote before stays, the files after it keep the earlier
// preview's bytes, and the browser is sent nowhere. Once the way is clear the preview works.
enum class Blocker { Folder, HeldByReader };

struct BlockedCase {
    const char* name;
    const char* file;
    Blocker blocker;
};

void PrintTo(const BlockedCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSystemFaultsBlockedPageSetTest : public FileSystemFaultsTest,
                                           public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(FileSystemFaultsBlockedPageSetTest, RaisesCannotCreateAndKeepsWhatWasWritten) {
    WriteMessage("3=old.msg", kOld);
    WriteMessage("3=new.msg", kNew);
    ASSERT_EQ(Preview("3=old.msg"), std::nullopt);
    const fs::path blocked = TempSystemPath() / GetParam().file;
#ifdef _WIN32
    UniqueFileHandle holder;
#endif
    if (GetParam().blocker == Blocker::Folder) {
        fs::remove(blocked);
        fs::create_directory(blocked);
    } else {
#ifdef _WIN32
        holder = OpenElsewhere(blocked, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(holder);
#endif
    }
    std::map<std::string, std::string> expected = TempContent();
    browser_.pages.clear();

    const std::optional<std::string> error = Preview("3=new.msg");

    EXPECT_TRUE(NamesFileWithReason(error, "Cannot create file", TempDir() + GetParam().file));
    // The order in which a preview writes its files, with what this one writes.
    const std::vector<std::pair<std::string, std::string>> written{
        {"msgpic1.jpg", kNew.pictures[0]},
        {"msgpic2.jpg", kNew.pictures[1]},
        {"msgbg.gif", Background()},
        {"krvmsg.htm", kNew.page}};
    std::vector<std::string> listed;
    for (const auto& [file, bytes] : written) {
        if (file.rfind("msgpic", 0) == 0) {
            listed.push_back(TempDir() + file);
        }
        if (file == GetParam().file) {
            break;
        }
        expected[file] = bytes;
    }
    EXPECT_EQ(TempContent(), expected);
    EXPECT_EQ(pictures_, listed);
    EXPECT_EQ(link_, kNew.link);
    EXPECT_TRUE(browser_.pages.empty());
    EXPECT_EQ(ReadBytes(SystemPath(MessagePath("3=new.msg"))), krv::PackMessage(kNew));

#ifdef _WIN32
    holder.Reset();
#endif
    fs::remove(blocked);
    EXPECT_EQ(Preview("3=new.msg"), std::nullopt);
    EXPECT_EQ(ReadBytes(TempSystemPath() / "krvmsg.htm"), kNew.page);
    EXPECT_EQ(ReadBytes(TempSystemPath() / "msgpic2.jpg"), kNew.pictures[1]);
    EXPECT_EQ(browser_.pages, std::vector<std::string>{TempDir() + "krvmsg.htm"});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FileSystemFaultsBlockedPageSetTest,
    ::testing::Values(BlockedCase{"FirstPicture", "msgpic1.jpg", Blocker::Folder},
                      BlockedCase{"SecondPicture", "msgpic2.jpg", Blocker::Folder},
                      BlockedCase{"Background", "msgbg.gif", Blocker::Folder},
                      BlockedCase{"PageFile", "krvmsg.htm", Blocker::Folder}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    HeldByReader, FileSystemFaultsBlockedPageSetTest,
    ::testing::Values(BlockedCase{"FirstPicture", "msgpic1.jpg", Blocker::HeldByReader},
                      BlockedCase{"Background", "msgbg.gif", Blocker::HeldByReader},
                      BlockedCase{"PageFile", "krvmsg.htm", Blocker::HeldByReader}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// The temporary variables name a folder below a regular file: nothing of the page set can be
// created. Running as an administrator does not change that, as it would with permissions.
TEST_F(FileSystemFaultsTest, TemporaryDirectoryBelowARegularFileRefusesThePreview) {
    WriteMessage("3=old.msg", kOld);
    WriteMessage("3=new.msg", kNew);
    ASSERT_EQ(Preview("3=old.msg"), std::nullopt);
    const auto earlierPageSet = TempContent();
    const fs::path file = scratch_.Path() / "not a folder";
    std::ofstream(file, std::ios::binary) << "bytes of another program";
    const std::string badTemp = GbkPath(file / "temp");
    scratch_.PointTempAt(file / "temp");
    browser_.pages.clear();

    const std::optional<std::string> error = Preview("3=new.msg");

    EXPECT_TRUE(NamesFileWithReason(error, "Cannot create file", badTemp + "\\msgpic1.jpg"));
    EXPECT_EQ(pictures_, std::vector<std::string>{badTemp + "\\msgpic1.jpg"});
    EXPECT_TRUE(browser_.pages.empty());
    EXPECT_EQ(ReadBytes(file), "bytes of another program");
    EXPECT_EQ(TempContent(), earlierPageSet);
    // A listing needs no temporary directory.
    ASSERT_EQ(List("3").size(), 2u);
    EXPECT_EQ(List("3")[0].readError, "");
}

// A message file changes between the folder search and its reading: the first entry's handler
// changes every other file of the category before the listing reads it, which a listing that
// reads nothing ahead does only then.
enum class Change { Deleted, ReplacedByFolder, CutShort, HeldOpen };

struct ChangeCase {
    const char* name;
    Change change;
    bool error;  // the entry comes with the reader's error
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSystemFaultsChangedAfterSearchTest : public FileSystemFaultsTest,
                                               public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(FileSystemFaultsChangedAfterSearchTest, EntryHasAnEmptyTitleAndTheListingGoesOn) {
    const std::vector<std::string> names{"6=xyz20050601120000.msg", "6=xyz20050701120000.msg",
                                         "6=xyz20050801120000.msg"};
    for (const auto& name : names) {
        WriteMessage(name, {"http://x/", Page("present"), {}});
    }
#ifdef _WIN32
    std::vector<UniqueFileHandle> holders;
#endif

    std::vector<krv::HistoryEntry> entries;
    krv::ListCategoryMessages(
        HistoryDir(), "6",
        [&](const krv::HistoryEntry& entry) {
            if (entries.empty()) {
                for (const auto& name : names) {
                    if (name == entry.fileName) {
                        continue;
                    }
                    const fs::path path = SystemPath(MessagePath(name));
                    switch (GetParam().change) {
                        case Change::Deleted:
                            fs::remove(path);
                            break;
                        case Change::ReplacedByFolder:
                            fs::remove(path);
                            fs::create_directory(path);
                            break;
                        case Change::CutShort:
                            fs::resize_file(path, 20);
                            break;
                        case Change::HeldOpen:
#ifdef _WIN32
                            holders.push_back(OpenElsewhere(path, GENERIC_WRITE, FILE_SHARE_READ));
                            ASSERT_TRUE(holders.back());
#endif
                            break;
                    }
                }
            }
            entries.push_back(entry);
        },
        krv::ReadAheadDepth{1, 1});

    ASSERT_EQ(entries.size(), names.size());
    EXPECT_EQ(entries[0].title, "present");
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].dateCaption, krv::MessageDateCaption(entries[i].fileName));
        EXPECT_EQ(entries[i].title, "") << entries[i].fileName;
        EXPECT_EQ(entries[i].readError.empty(), !GetParam().error) << entries[i].readError;
    }
    EXPECT_TRUE(TempContent().empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, FileSystemFaultsChangedAfterSearchTest,
                         ::testing::Values(ChangeCase{"Deleted", Change::Deleted, false},
                                           ChangeCase{"ReplacedByFolder", Change::ReplacedByFolder,
                                                      false},
                                           ChangeCase{"CutShort", Change::CutShort, true}
#ifdef _WIN32
                                           ,
                                           ChangeCase{"HeldOpen", Change::HeldOpen, true}
#endif
                                           ),
                         [](const auto& info) { return std::string(info.param.name); });

// The history folder is missing, empty, or a regular file: every category lists nothing, without
// an error, and the folder (or the file) stays as it was.
enum class HistoryState { Missing, Empty, RegularFile };

struct HistoryStateCase {
    const char* name;
    HistoryState state;
};

void PrintTo(const HistoryStateCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSystemFaultsHistoryFolderTest : public FileSystemFaultsTest,
                                          public ::testing::WithParamInterface<HistoryStateCase> {};

TEST_P(FileSystemFaultsHistoryFolderTest, ListsNothingAndChangesNothing) {
    fs::remove(HistorySystemPath());
    if (GetParam().state == HistoryState::Empty) {
        fs::create_directory(HistorySystemPath());
    } else if (GetParam().state == HistoryState::RegularFile) {
        std::ofstream(HistorySystemPath(), std::ios::binary) << "not a folder";
    }

    for (const char* category : {"1", "2", "3", "4", "5", "6", "7"}) {
        std::optional<std::string> error;
        std::vector<krv::HistoryEntry> entries;
        error = ErrorOf([&] { entries = List(category); });
        EXPECT_EQ(error, std::nullopt) << category;
        EXPECT_TRUE(entries.empty()) << category;
    }

    switch (GetParam().state) {
        case HistoryState::Missing:
            EXPECT_FALSE(fs::exists(HistorySystemPath()));
            break;
        case HistoryState::Empty:
            EXPECT_TRUE(fs::is_empty(HistorySystemPath()));
            break;
        case HistoryState::RegularFile:
            EXPECT_EQ(ReadBytes(HistorySystemPath()), "not a folder");
            break;
    }
    EXPECT_TRUE(TempContent().empty());
}

INSTANTIATE_TEST_SUITE_P(States, FileSystemFaultsHistoryFolderTest,
                         ::testing::Values(HistoryStateCase{"Missing", HistoryState::Missing},
                                           HistoryStateCase{"Empty", HistoryState::Empty},
                                           HistoryStateCase{"RegularFile",
                                                            HistoryState::RegularFile}),
                         [](const auto& info) { return std::string(info.param.name); });

// A length field of 0x7FFFFFFF or -1 in one record. Link and page records are refused in both
// modes; a picture record only in view mode, after the pictures before it were written. Neither
// length is ever allocated.
enum class Record { Link, Page, Picture };

struct LengthCase {
    const char* name;
    Record record;
    std::int32_t length;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSystemFaultsLengthFieldTest : public FileSystemFaultsTest,
                                        public ::testing::WithParamInterface<LengthCase> {};

TEST_P(FileSystemFaultsLengthFieldTest, IsAStreamReadErrorWithNothingWrittenAfterIt) {
    const std::string link = Le32(4) + "link";
    const std::string page = Le32(static_cast<std::int32_t>(Page("t").size())) + Page("t");
    const std::string tail(64, 'x');
    const std::string bad = Le32(GetParam().length);
    const std::string name = "1=xyz20050601120000.msg";
    switch (GetParam().record) {
        case Record::Link:
            WriteRawMessage(name, bad + tail);
            break;
        case Record::Page:
            WriteRawMessage(name, link + bad + tail);
            break;
        case Record::Picture:
            WriteRawMessage(name, link + page + Le32(3) + "pic" + bad + tail);
            break;
    }
    const bool titleReadable = GetParam().record == Record::Picture;

    const std::vector<krv::HistoryEntry> entries = List("1");
    const std::optional<std::string> error = Preview(name);

    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, titleReadable ? "t" : "");
    EXPECT_EQ(entries[0].readError, titleReadable ? "" : "Stream read error");
    EXPECT_EQ(error, "Stream read error");
    EXPECT_TRUE(browser_.pages.empty());
    if (GetParam().record == Record::Picture) {
        EXPECT_EQ(link_, "link");
        EXPECT_EQ(pictures_, std::vector<std::string>{TempDir() + "msgpic1.jpg"});
        EXPECT_EQ(TempContent(), (std::map<std::string, std::string>{{"msgpic1.jpg", "pic"}}));
    } else {
        EXPECT_TRUE(pictures_.empty());
        EXPECT_TRUE(TempContent().empty());
    }
    if (GetParam().record == Record::Page) {
        EXPECT_EQ(link_, "link");
    }
}

INSTANTIATE_TEST_SUITE_P(Records, FileSystemFaultsLengthFieldTest,
                         ::testing::Values(LengthCase{"LinkLargest", Record::Link, 0x7FFFFFFF},
                                           LengthCase{"LinkMinusOne", Record::Link, -1},
                                           LengthCase{"PageLargest", Record::Page, 0x7FFFFFFF},
                                           LengthCase{"PageMinusOne", Record::Page, -1},
                                           LengthCase{"PictureLargest", Record::Picture,
                                                      0x7FFFFFFF},
                                           LengthCase{"PictureMinusOne", Record::Picture, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten thousand empty pictures: each is written and listed under its own name, and the listing
// still finds the title.
TEST_F(FileSystemFaultsTest, TenThousandEmptyPicturesAreAllWrittenAndListed) {
    constexpr int kPictures = 10000;
    std::string content =
        Le32(4) + "link" + Le32(static_cast<std::int32_t>(Page("many").size())) + Page("many");
    for (int i = 0; i < kPictures; ++i) {
        content += Le32(0);
    }
    WriteRawMessage("5=xyz20050601120000.msg", content);

    ASSERT_EQ(List("5").at(0).title, "many");
    ASSERT_EQ(Preview("5=xyz20050601120000.msg"), std::nullopt);

    ASSERT_EQ(pictures_.size(), static_cast<std::size_t>(kPictures));
    const auto written = TempContent();
    EXPECT_EQ(written.size(), static_cast<std::size_t>(kPictures) + 2);
    for (int number = 1; number <= kPictures; ++number) {
        const std::string file = "msgpic" + std::to_string(number) + ".jpg";
        ASSERT_EQ(pictures_[static_cast<std::size_t>(number) - 1], TempDir() + file);
        const auto found = written.find(file);
        ASSERT_NE(found, written.end()) << file;
        EXPECT_EQ(found->second, "") << file;
    }
    EXPECT_EQ(written.at("krvmsg.htm"), Page("many"));
    EXPECT_EQ(browser_.pages, std::vector<std::string>{TempDir() + "krvmsg.htm"});
}

#ifdef __linux__
// Natively the kernel keeps the process's peak resident memory, and can be asked to start it
// afresh from what is resident now.
std::size_t StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoul(line.substr(field.size() + 1));
        }
    }
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

// Runs operation and returns how far the peak resident memory rose above what was resident
// before it, in bytes.
template <typename Operation>
std::size_t PeakGrowth(Operation&& operation) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = StatusKilobytes("VmRSS");
    operation();
    const std::size_t peak = StatusKilobytes("VmHWM");
    return (peak > before ? peak - before : 0) * 1024;
}
#endif

// A message file of 300 MB, almost all of it one picture. The file is written sparse: its zero
// bytes unscramble to the message key, which is as good a picture as any. The listing finds the
// title and the preview writes the whole picture; natively the memory that each needs is
// measured: at most about one copy of the file for the preview, and no more for the title.
TEST_F(FileSystemFaultsTest, MessageOf300MegabytesIsListedAndPreviewed) {
    constexpr std::uintmax_t kSize = std::uintmax_t{300} << 20;
    const std::string name = "7=xyz20050601120000.msg";
    const std::string head =
        Le32(4) + "link" + Le32(static_cast<std::int32_t>(Page("large").size())) + Page("large");
    const std::uintmax_t pictureLength = kSize - head.size() - 4;
    {
        std::ofstream out(SystemPath(MessagePath(name)), std::ios::binary);
        out << Scrambled(head + Le32(static_cast<std::int32_t>(pictureLength)));
    }
    fs::resize_file(SystemPath(MessagePath(name)), kSize);

    std::vector<krv::HistoryEntry> entries;
    std::optional<std::string> error;
#ifdef __linux__
    const std::size_t titleGrowth = PeakGrowth([&] { entries = List("7"); });
    const std::size_t previewGrowth = PeakGrowth([&] { error = Preview(name); });
    RecordProperty("ListingPeakMegabytes", static_cast<int>(titleGrowth >> 20));
    RecordProperty("PreviewPeakMegabytes", static_cast<int>(previewGrowth >> 20));
    EXPECT_LT(titleGrowth, kSize + kSize / 4);
    EXPECT_LT(previewGrowth, kSize + kSize / 4);
#else
    entries = List("7");
    error = Preview(name);
#endif

    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, "large");
    EXPECT_EQ(entries[0].readError, "");
    ASSERT_EQ(error, std::nullopt);
    const fs::path picture = TempSystemPath() / "msgpic1.jpg";
    EXPECT_EQ(fs::file_size(picture), pictureLength);
    krv::MessageKey key;
    krv::BuildMessageKey(key);
    std::ifstream in(picture, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(pictureLength - krv::kMessageKeyLength));
    const std::size_t end = static_cast<std::size_t>(kSize);
    for (std::size_t offset = end - krv::kMessageKeyLength; offset < end; ++offset) {
        EXPECT_EQ(static_cast<std::uint8_t>(in.get()), key[offset % krv::kMessageKeyLength]);
    }
    EXPECT_EQ(ReadBytes(TempSystemPath() / "krvmsg.htm"), Page("large"));
}

#ifdef _WIN32
// Names that code page 936 cannot hold come back from the system's search with "?" in place of
// those characters, which names no file (or, with best fit, another one). Such a file is listed
// by its short name when the system keeps one that leads to it alone, or not at all; whatever
// is listed reads, previews and deletes that very file, and its look-alike stays untouched.
struct ForeignNameCase {
    const char* name;
    const wchar_t* fileName;
    bool gbk;  // code page 936 holds every character of the name
};

void PrintTo(const ForeignNameCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSystemFaultsForeignNameTest : public FileSystemFaultsTest,
                                        public ::testing::WithParamInterface<ForeignNameCase> {};

// The short name that the system keeps for an entry, empty when it keeps none.
std::wstring ShortNameOf(const fs::path& path) {
    WIN32_FIND_DATAW data{};
    const base::win32::UniqueFindHandle search(::FindFirstFileExW(
        path.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0));
    return search ? data.cAlternateFileName : L"";
}

TEST_P(FileSystemFaultsForeignNameTest, IsListedByANameThatLeadsToItOrNotAtAll) {
    const fs::path odd = HistorySystemPath() / GetParam().fileName;
    const fs::path lookAlike = HistorySystemPath() / L"1=xyz20050601120000o.msg";
    std::ofstream(odd, std::ios::binary) << krv::PackMessage({"http://odd/", Page("odd"), {}});
    std::ofstream(lookAlike, std::ios::binary)
        << krv::PackMessage({"http://plain/", Page("plain"), {}});
    ASSERT_TRUE(fs::exists(odd));

    const std::vector<krv::HistoryEntry> entries = List("1");

    std::optional<std::string> expectedName;
    if (GetParam().gbk) {
        expectedName = base::win32::Narrow(GetParam().fileName);
    } else if (const std::wstring shortName = ShortNameOf(odd); !shortName.empty()) {
        expectedName = base::win32::Narrow(shortName);
    }
    RecordProperty("ShortName", base::win32::Narrow(ShortNameOf(odd)));
    std::optional<std::string> listedName;
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.fileName.find('?'), std::string::npos) << entry.fileName;
        if (entry.fileName == "1=xyz20050601120000o.msg") {
            EXPECT_EQ(entry.title, "plain");
        } else {
            EXPECT_EQ(entry.title, "odd") << entry.fileName;
            listedName = entry.fileName;
        }
    }
    EXPECT_EQ(entries.size(), expectedName ? 2u : 1u);
    ASSERT_EQ(listedName, expectedName);
    if (!listedName) {
        return;
    }

    ASSERT_EQ(Preview(*listedName), std::nullopt);
    EXPECT_EQ(link_, "http://odd/");
    EXPECT_EQ(ReadBytes(TempSystemPath() / "krvmsg.htm"), Page("odd"));
    EXPECT_TRUE(krv::DeleteMessageFile(HistoryDir(), *listedName));
    EXPECT_FALSE(fs::exists(odd));
    EXPECT_TRUE(fs::exists(lookAlike));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileSystemFaultsForeignNameTest,
    ::testing::Values(ForeignNameCase{"OSlash", L"1=xyz20050601120000ø.msg", false},
                      ForeignNameCase{"Korean", L"1=xyz20050601120000한글.msg", false},
                      ForeignNameCase{"OutsideTheBasicPlane", L"1=xyz20050601120000😀.msg", false},
                      ForeignNameCase{"EAcuteIsInGbk", L"1=xyz20050601120000é.msg", true},
                      ForeignNameCase{"Chinese", L"1=xyz20050601120000病.msg", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A temporary directory whose name code page 936 cannot hold (a user name in Korean or with
// "ø") is used by its short form; a preview writes its page set into that very folder. A
// folder that has no short form (here: one that does not exist) is refused with its name.
struct ForeignFolderCase {
    const char* name;
    const wchar_t* folder;
    bool exists;
};

void PrintTo(const ForeignFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSystemFaultsForeignTempDirTest : public FileSystemFaultsTest,
                                           public ::testing::WithParamInterface<ForeignFolderCase> {
};

TEST_P(FileSystemFaultsForeignTempDirTest, PreviewWritesThereByItsShortFormOrIsRefused) {
    const fs::path folder = scratch_.Path() / GetParam().folder;
    if (GetParam().exists) {
        fs::create_directory(folder);
    }
    scratch_.PointTempAt(folder);
    WriteMessage("4=xyz20050601120000.msg", kNew);

    std::string tempDir;
    const std::optional<std::string> tempError = ErrorOf([&] { tempDir = krv::GetTempDir(); });
    const std::optional<std::string> previewError = Preview("4=xyz20050601120000.msg");

    if (!GetParam().exists) {
        const std::string start = "The temporary directory \"" +
                                  base::win32::Narrow(folder.wstring() + L"\\") +
                                  "\" cannot be named in code page 936 and has no short form. ";
        ASSERT_TRUE(tempError);
        EXPECT_EQ(tempError->rfind(start, 0), 0u) << *tempError;
        EXPECT_GT(tempError->size(), start.size()) << "no system reason";
        EXPECT_EQ(previewError, tempError);
        // The page the browser may still be loading keeps its pictures for the clean-up.
        EXPECT_EQ(pictures_, std::vector<std::string>{"stale entry"});
        EXPECT_TRUE(browser_.pages.empty());
        EXPECT_FALSE(fs::exists(folder));
        return;
    }
    ASSERT_EQ(tempError, std::nullopt);
    RecordProperty("TempDir", tempDir);
    EXPECT_EQ(tempDir.find('?'), std::string::npos) << tempDir;
    ASSERT_EQ(previewError, std::nullopt);
    EXPECT_EQ(ReadBytes(folder / "krvmsg.htm"), kNew.page);
    EXPECT_EQ(ReadBytes(folder / "msgpic2.jpg"), kNew.pictures[1]);
    EXPECT_EQ(pictures_,
              (std::vector<std::string>{tempDir + "msgpic1.jpg", tempDir + "msgpic2.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Folders, FileSystemFaultsForeignTempDirTest,
                         ::testing::Values(ForeignFolderCase{"OSlash", L"tempø", true},
                                           ForeignFolderCase{"Korean", L"한글", true},
                                           ForeignFolderCase{"MissingOSlash", L"goneø", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Run by itself in every run, and again by the test below from a copy of this program in a
// folder that code page 936 cannot name.
TEST(FileSystemFaultsProgramPath, NamesThisProgramsFile) {
    const std::string path = platform::ExecutablePath();
    EXPECT_EQ(path.find('?'), std::string::npos) << path;
    EXPECT_TRUE(platform::IsExistingFile(path)) << path;
}

TEST_F(FileSystemFaultsTest, ProgramInAFolderThatCodePage936CannotNameFindsItself) {
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const fs::path folder = scratch_.Path() / L"binø";
    fs::create_directory(folder);
    const fs::path copy = folder / L"faults.exe";
    ASSERT_TRUE(::CopyFileW(self, copy.c_str(), TRUE));

    std::wstring command =
        L"\"" + copy.wstring() + L"\" --gtest_filter=FileSystemFaultsProgramPath.*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    const base::win32::UniqueKernelHandle processHandle(process.hProcess);
    const base::win32::UniqueKernelHandle threadHandle(process.hThread);
    ASSERT_EQ(::WaitForSingleObject(processHandle.Get(), 60000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    ASSERT_TRUE(::GetExitCodeProcess(processHandle.Get(), &exitCode));
    EXPECT_EQ(exitCode, 0u);
}
#endif

}  // namespace
