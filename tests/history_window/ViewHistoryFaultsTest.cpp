// The real window when the file system works against it: a message file or the page file held
// by another program, a temporary directory that cannot take the page set or whose name code
// page 936 cannot hold, a file that goes away while its category is listed, a history folder
// that is missing or no folder, and a message file whose name code page 936 cannot hold.
#include "tests/history_window/ViewHistoryTestSupport.h"

#include "base/win32/UniqueHandle.h"
#include "message_store/MessageWriter.h"
#include "platform/Platform.h"
#include "tests/support/ProgramTexts.h"
#include "tests/support/ThreadCount.h"

#include <exdispid.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

namespace {

using namespace krv::test;
namespace fs = std::filesystem;
using base::win32::UniqueFileHandle;

std::string Page(const std::string& title) {
    return "<html>\r\n<title>" + title + "</title>\r\n</html>";
}

UniqueFileHandle OpenElsewhere(const fs::path& path, DWORD access, DWORD share) {
    return UniqueFileHandle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The form with a program folder and a temporary directory of its own.
class ViewHistoryFaultsTest : public ViewHistoryFolderTest {
  protected:
    fs::path HistorySystemPath() const { return scratch_.Path() / "app" / "history"; }

    void Write(const std::string& name, const std::string& link, const std::string& title,
               const std::vector<std::string>& pictures = {}) {
        platform::WriteWholeFile(HistoryPath(name),
                                 krv::PackMessage({link, Page(title), pictures}));
    }

    std::vector<std::wstring> Titles() const {
        std::vector<std::wstring> titles;
        for (int item = 0; item < form_->lv_History.ItemCount(); ++item) {
            titles.push_back(form_->lv_History.SubItemText(item, 1));
        }
        return titles;
    }

    int RowWithTitle(const std::wstring& title) const {
        const std::vector<std::wstring> titles = Titles();
        return static_cast<int>(std::find(titles.begin(), titles.end(), title) - titles.begin());
    }

    UniqueFileHandle holder_;
};

// Where a preview's fault is made: the scratch folder, the temporary directory, the message file
// to preview, and a handle of "another program".
struct FaultScene {
    ScratchFolder& scratch;
    fs::path temp;
    fs::path message;
    std::string messagePath;  // as the store names it
    UniqueFileHandle& holder;
};

// A preview that a fault refuses: the message's error in the program's box, the status line and
// the page that the browser may still be reading left as they were; once the fault is gone the
// same click previews the message.
struct PreviewFaultCase {
    const char* name;
    // Makes the fault; returns how the error box's text begins.
    std::function<std::string(FaultScene&)> make;
    // The fault strikes after the message's link was read: it is the current link then, as the
    // reader sets it before it writes the page set.
    bool linkRead;
    bool pageSetUntouched;  // the fault strikes before anything is written
};

void PrintTo(const PreviewFaultCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryPreviewFaultTest : public ViewHistoryFaultsTest,
                                    public ::testing::WithParamInterface<PreviewFaultCase> {};

TEST_P(ViewHistoryPreviewFaultTest, ShowsTheErrorAndKeepsWhatThePreviewShowed) {
    Write("5=xyz20050601120000.msg", "http://june/", "june", {"june picture"});
    Write("5=xyz20050701120000.msg", "http://july/", "july", {"july 1", "july 2"});
    ASSERT_TRUE(ClickCategory(5));
    ASSERT_EQ(Titles(), (std::vector<std::wstring>{L"july", L"june"}));
    ASSERT_TRUE(ClickRow(1));
    const std::wstring status = form_->pnl_Status.Text();
    ASSERT_EQ(status, kLinkLabel + L"http://june/");
    const auto pageSet = TempContent();
    const std::string messagePath = HistoryPath("5=xyz20050701120000.msg");
    FaultScene scene{scratch_, TempDir(), fs::path(Widen(messagePath)), messagePath, holder_};

    const std::string error = GetParam().make(scene);
    ASSERT_TRUE(ClickRow(0));

    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Narrow(boxes[0].text).rfind(error, 0), 0u) << Narrow(boxes[0].text);
    EXPECT_GT(Narrow(boxes[0].text).size(), error.size()) << "no reason given";
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(form_->pnl_Status.Text(), status);
    EXPECT_EQ(CurrentLink, GetParam().linkRead ? "http://july/" : "http://june/");
    EXPECT_EQ(ReadBytes(TempDir() / "krvmsg.htm"), Page("june"));
    if (GetParam().pageSetUntouched) {
        EXPECT_EQ(TempContent(), pageSet);
    }
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"july", L"june"}));

    holder_.Reset();
    scratch_.PointTempAt(TempDir());
    ASSERT_TRUE(ClickRow(0));
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://july/");
    EXPECT_EQ(ReadBytes(TempDir() / "krvmsg.htm"), Page("july"));
    EXPECT_EQ(ReadBytes(TempDir() / "msgpic2.jpg"), "july 2");
}

INSTANTIATE_TEST_SUITE_P(
    ViewHistory, ViewHistoryPreviewFaultTest,
    ::testing::Values(
        PreviewFaultCase{"MessageHeldByAWriter",
                         [](FaultScene& scene) {
                             scene.holder = OpenElsewhere(scene.message, GENERIC_WRITE,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE);
                             EXPECT_TRUE(scene.holder);
                             return "Cannot open file \"" + scene.messagePath + "\". ";
                         },
                         false, true},
        PreviewFaultCase{"PageFileHeldByTheBrowser",
                         [](FaultScene& scene) {
                             scene.holder = OpenElsewhere(scene.temp / "krvmsg.htm", GENERIC_READ,
                                                          FILE_SHARE_READ);
                             EXPECT_TRUE(scene.holder);
                             return "Cannot create file \"" + scene.temp.string() +
                                    "\\krvmsg.htm\". ";
                         },
                         true, false},
        PreviewFaultCase{"TemporaryDirectoryBelowARegularFile",
                         [](FaultScene& scene) {
                             const fs::path file = scene.scratch.Path() / "not a folder";
                             std::ofstream(file) << "another program's";
                             scene.scratch.PointTempAt(file / "temp");
                             return "Cannot create file \"" + (file / "temp").string() +
                                    "\\msgpic1.jpg\". ";
                         },
                         true, true},
        PreviewFaultCase{"TemporaryDirectoryOutsideGbkWithoutShortForm",
                         [](FaultScene& scene) {
                             const fs::path missing = scene.scratch.Path() / L"goneø";
                             scene.scratch.PointTempAt(missing);
                             return "The temporary directory \"" +
                                    Narrow(missing.wstring() + L"\\") +
                                    "\" cannot be named in code page 936 and has no short form. ";
                         },
                         false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewHistoryFaultsTest, FileGoneDuringTheListingIsListedWithoutTitle) {
    const std::vector<std::string> names{"6=xyz20050601120000.msg", "6=xyz20050701120000.msg",
                                         "6=xyz20050801120000.msg"};
    for (const auto& name : names) {
        Write(name, "http://x/", "present");
    }
    // When the first message read joins the list, every file of the category goes away: the
    // search has found them all, and the listing has read that one and perhaps, ahead, others.
    bool removed = false;
    form_->lv_History.onInsert = [&](int) {
        if (std::exchange(removed, true)) {
            return;
        }
        for (const auto& name : names) {
            EXPECT_TRUE(platform::RemoveFile(HistoryPath(name)));
        }
    };

    ASSERT_TRUE(ClickCategory(6));

    // A file read before it went shows its title, one read after it went none, and no box.
    std::vector<std::wstring> titles = Titles();
    ASSERT_EQ(titles.size(), names.size());
    EXPECT_EQ(std::count(titles.begin(), titles.end(), L"") +
                  std::count(titles.begin(), titles.end(), L"present"),
              3);
    EXPECT_GE(std::count(titles.begin(), titles.end(), L"present"), 1);
    EXPECT_TRUE(TakeBoxes().empty());
}

// Every thread that a listing starts has ended when the click's handler returns: after a whole
// listing, and after one that an error ends part-way (here the list, at its tenth item).
class ViewHistoryListingThreadsTest : public ViewHistoryFaultsTest,
                                      public ::testing::WithParamInterface<bool> {};

TEST_P(ViewHistoryListingThreadsTest, NoThreadOutlivesTheClick) {
    const bool fails = GetParam();
    for (int n = 0; n < 100; ++n) {
        Write("4=xyz" + std::to_string(20050101120000 + n * 100) + ".msg", "http://x/", "t");
    }
    form_->lv_History.onInsert = [&](int item) {
        if (fails && item == 9) {
            throw platform::Error("the list refused an item");
        }
    };
    const std::size_t threads = ThreadCount();

    ASSERT_TRUE(ClickCategory(4));

    EXPECT_EQ(ThreadCount(), threads);
    const std::vector<Box> boxes = TakeBoxes();
    if (fails) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"the list refused an item");
        EXPECT_EQ(form_->lv_History.ItemCount(), 10);
    } else {
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(form_->lv_History.ItemCount(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(ViewHistory, ViewHistoryListingThreadsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ErrorPartWay" : "Whole"; });

// The history folder is missing, empty, or a regular file: a click on a category empties the
// list and shows nothing else; the column widths and the folder stay as they were.
enum class HistoryState { Missing, Empty, RegularFile };

class ViewHistoryHistoryFolderTest : public ViewHistoryFaultsTest,
                                     public ::testing::WithParamInterface<HistoryState> {};

TEST_P(ViewHistoryHistoryFolderTest, CategoryListsNothingWithoutABox) {
    Write("4=xyz20050601120000.msg", "http://a/", "a");
    Write("4=xyz20050701120000.msg", "http://b/", "b");
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_EQ(form_->lv_History.ItemCount(), 2);
    const int dateWidth = form_->lv_History.ColumnWidth(0);
    const int titleWidth = form_->lv_History.ColumnWidth(1);
    fs::remove_all(HistorySystemPath());
    if (GetParam() == HistoryState::Empty) {
        fs::create_directory(HistorySystemPath());
    } else if (GetParam() == HistoryState::RegularFile) {
        std::ofstream(HistorySystemPath()) << "not a folder";
    }

    ASSERT_TRUE(ClickCategory(4));

    EXPECT_EQ(form_->lv_History.ItemCount(), 0);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(form_->lv_History.ColumnWidth(0), dateWidth);
    EXPECT_EQ(form_->lv_History.ColumnWidth(1), titleWidth);
    EXPECT_EQ(fs::exists(HistorySystemPath()), GetParam() != HistoryState::Missing);
    if (GetParam() == HistoryState::RegularFile) {
        EXPECT_EQ(ReadBytes(HistorySystemPath()), "not a folder");
    }
}

INSTANTIATE_TEST_SUITE_P(ViewHistory, ViewHistoryHistoryFolderTest,
                         ::testing::Values(HistoryState::Missing, HistoryState::Empty,
                                           HistoryState::RegularFile),
                         [](const auto& info) {
                             return info.param == HistoryState::Missing ? "Missing"
                                    : info.param == HistoryState::Empty ? "Empty"
                                                                        : "RegularFile";
                         });

// A message file named with a character that code page 936 lacks ("ø"), beside the file
// that best fit would take it for: the window lists, previews and deletes the right one.
TEST_F(ViewHistoryFaultsTest, NameOutsideGbkIsPreviewedAndDeletedAsItself) {
    const fs::path odd = HistorySystemPath() / L"1=xyz20050601120000ø.msg";
    const fs::path lookAlike = HistorySystemPath() / L"1=xyz20050601120000o.msg";
    std::ofstream(odd, std::ios::binary) << krv::PackMessage({"http://odd/", Page("odd"), {}});
    std::ofstream(lookAlike, std::ios::binary)
        << krv::PackMessage({"http://plain/", Page("plain"), {}});
    WIN32_FIND_DATAW data{};
    const base::win32::UniqueFindHandle search(::FindFirstFileExW(
        odd.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0));
    ASSERT_TRUE(search);
    if (data.cAlternateFileName[0] == L'\0') {
        GTEST_SKIP() << "this file system keeps no short names: the file is not listed";
    }

    ASSERT_TRUE(ClickCategory(1));
    std::vector<std::wstring> titles = Titles();
    std::sort(titles.begin(), titles.end());
    ASSERT_EQ(titles, (std::vector<std::wstring>{L"odd", L"plain"}));
    const int row = RowWithTitle(L"odd");

    ASSERT_TRUE(ClickRow(row));
    EXPECT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://odd/");
    EXPECT_EQ(ReadBytes(TempDir() / "krvmsg.htm"), Page("odd"));

    form_->lv_History.SetSelected(row, true);
    form_->tb_DelInfo->Click();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_FALSE(fs::exists(odd));
    EXPECT_TRUE(fs::exists(lookAlike));
    EXPECT_EQ(Titles(), std::vector<std::wstring>{L"plain"});
}

// A temporary directory that code page 936 cannot name (a Korean user name) is reached by its
// short form: the preview writes its page set there, and document complete removes it again.
TEST_F(ViewHistoryFaultsTest, TemporaryDirectoryOutsideGbkTakesThePageSetAndItsCleanUp) {
    const fs::path temp = scratch_.Path() / L"한글";
    fs::create_directory(temp);
    scratch_.PointTempAt(temp);
    Write("2=xyz20050601120000.msg", "http://korean/", "k", {"p1", "p2"});
    ASSERT_TRUE(ClickCategory(2));

    ASSERT_TRUE(ClickRow(0));

    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://korean/");
    EXPECT_EQ(ReadBytes(temp / "krvmsg.htm"), Page("k"));
    EXPECT_EQ(ReadBytes(temp / "msgpic2.jpg"), "p2");
    EXPECT_TRUE(fs::exists(temp / "msgbg.gif"));
    ASSERT_EQ(PictureFiles->size(), 2u);

    CompleteDocument();
    EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
