// The road of a message through the real window, in process: a click on a category lists its
// messages, a click on one previews it, the browser's document complete cleans up, View opens
// the previewed link, and the two deletes remove files and items.
#include "tests/history_window/ViewHistoryTestSupport.h"

#include "base/win32/UniqueHandle.h"
#include "history_window/ColumnWidth.h"
#include "message_store/HistoryFolder.h"
#include "message_store/MessageWriter.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"
#include "tests/support/BoxDismisser.h"
#include "tests/support/FindNotice.h"
#include "tests/support/GbkText.h"
#include "tests/support/ProgramTexts.h"
#include "ui/Dpi.h"
#include "ui/Font.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <exdispid.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace {

using namespace krv::test;
namespace fs = std::filesystem;

// Titles as the message files hold them, in GBK; the long one takes 24 bytes.
const std::string kNewTitle = Gbk("新病毒");
const std::string kOldTitle = Gbk("旧病毒");
const std::string kLongTitle = Gbk("病毒预警：十个汉字的标题");

// "<year>年<month>月<day>日 <hour>:<minute>:<second>"
std::wstring Caption(const wchar_t* year, const wchar_t* month, const wchar_t* day,
                     const wchar_t* time) {
    return std::wstring(year) + L"年" + month + L"月" + day + L"日 " + time;
}

struct Message {
    std::string name;
    std::string link;
    std::string title;
    std::vector<std::string> pictures;
};

struct Row {
    std::wstring caption;
    std::wstring title;
    friend bool operator==(const Row&, const Row&) = default;
    friend void PrintTo(const Row& row, std::ostream* os) {
        *os << "{" << Narrow(row.caption) << ", " << Narrow(row.title) << "}";
    }
};

// The real form with a program folder and a temporary directory of its own: messages are
// written into "history" beside the program, and the page set lands in a folder of the test's.
class ViewHistoryMessagesTest : public ViewHistoryFolderTest {
  protected:
    std::string StoreTempPath(const std::string& name) const {
        return TempDir().string() + "\\" + name;
    }

    // Writes the message file; returns its page.
    std::string Write(const Message& message) {
        const std::string page = "<html>\r\n<title>" + message.title + "</title>\r\n</html>";
        const std::string bytes = krv::PackMessage({message.link, page, message.pictures});
        platform::WriteWholeFile(HistoryPath(message.name), bytes);
        return page;
    }

    bool Exists(const std::string& name) const {
        return platform::IsExistingFile(HistoryPath(name));
    }

    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int item = 0; item < form_->lv_History.ItemCount(); ++item) {
            rows.push_back(
                {form_->lv_History.Caption(item), form_->lv_History.SubItemText(item, 1)});
        }
        return rows;
    }

    std::set<int> Selected() const {
        std::set<int> selected;
        for (int item = 0; item < form_->lv_History.ItemCount(); ++item) {
            if (form_->lv_History.IsSelected(item)) {
                selected.insert(item);
            }
        }
        return selected;
    }

    void Select(const std::set<int>& rows) {
        for (int item = 0; item < form_->lv_History.ItemCount(); ++item) {
            form_->lv_History.SetSelected(item, rows.count(item) != 0);
        }
    }
};

TEST_F(ViewHistoryMessagesTest, LeafClickListsItsCategoryNewestFirstAndWidensTheColumns) {
    Write({"4=xyz20050601120000.msg", "http://a", kOldTitle, {}});
    Write({"4=xyz20050701120000.msg", "http://b", kLongTitle, {}});
    Write({"4=x.msg", "http://c", "", {}});
    Write({"41=xyz20990101000000.msg", "http://d", kNewTitle, {}});
    Write({"3=xyz20990101000000.msg", "http://e", kNewTitle, {}});
    MessageRecorder recorder(form_->lv_History.Handle());

    ASSERT_TRUE(ClickCategory(4));

    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {L"年月日 ::", L""},
                          {Caption(L"2005", L"07", L"01", L"12:00:00"), Widen(kLongTitle)},
                          {Caption(L"2005", L"06", L"01", L"12:00:00"), Widen(kOldTitle)},
                      }));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(TempContent().empty()) << "a listing wrote into the temporary directory";

    // The list is filled with its drawing suspended, under the wait cursor: the three items
    // reach the control at once.
    const HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
    std::vector<UINT> order;
    for (const Received& received : recorder.All()) {
        if (received.message == LVM_SETITEMCOUNT || received.message == LVM_INSERTITEMW) {
            EXPECT_EQ(received.cursor, wait);
            EXPECT_EQ(received.wParam, 3u);
            order.push_back(received.message);
        } else if (received.message == WM_SETREDRAW) {
            order.push_back(received.wParam ? 1u : 0u);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{0u, LVM_SETITEMCOUNT, 1u}));
    EXPECT_NE(::GetCursor(), wait);

    // Column widths: "A" per caption byte and three "杜", "杜" per title byte, in the form's
    // font; they only grow.
    const ui::UniqueFont font =
        ui::CreateFontFrom({L"宋体", GB2312_CHARSET, ui::ScaleForDpi(12, form_->Dpi())});
    const int a = ui::TextWidth(font.Get(), L"A");
    const int c = ui::TextWidth(font.Get(), L"杜");
    ASSERT_GT(a, 0);
    EXPECT_EQ(form_->lv_History.ColumnWidth(0),
              std::max(ui::ScaleForDpi(100, form_->Dpi()), 23 * a + 3 * c));
    EXPECT_EQ(form_->lv_History.ColumnWidth(1),
              std::max(ui::ScaleForDpi(50, form_->Dpi()), 24 * c));

    const int dateWidth = form_->lv_History.ColumnWidth(0);
    const int titleWidth = form_->lv_History.ColumnWidth(1);
    ASSERT_TRUE(ClickCategory(3));
    EXPECT_EQ(form_->lv_History.ColumnWidth(0), dateWidth);
    EXPECT_EQ(form_->lv_History.ColumnWidth(1), titleWidth);
}

TEST_F(ViewHistoryMessagesTest, GroupNodeLeavesTheListAsItWas) {
    Write({"4=xyz20050601120000.msg", "http://a", kOldTitle, {}});
    ASSERT_TRUE(ClickCategory(4));
    form_->lv_History.SetSelected(0, true);
    const std::vector<Row> listed = Rows();

    for (int group : {0, 6}) {
        ASSERT_TRUE(ClickNode(form_->tv_History.NodeAt(group)));
        EXPECT_EQ(Rows(), listed) << "group " << group;
        EXPECT_EQ(Selected(), std::set<int>{0});
    }
}

TEST_F(ViewHistoryMessagesTest, ClickOnTheSelectedLeafListsItAfresh) {
    Write({"4=xyz20050601120000.msg", "http://a", kOldTitle, {}});
    Write({"4=xyz20050701120000.msg", "http://b", kNewTitle, {}});
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_EQ(Rows().size(), 2u);

    ASSERT_TRUE(platform::RemoveFile(HistoryPath("4=xyz20050701120000.msg")));
    Write({"4=xyz20040101000000.msg", "http://c", kLongTitle, {}});
    // A second click at the same place within the double-click time would be a double click.
    ::Sleep(::GetDoubleClickTime() + 50);
    ASSERT_TRUE(ClickCategory(4));

    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {Caption(L"2005", L"06", L"01", L"12:00:00"), Widen(kOldTitle)},
                          {Caption(L"2004", L"01", L"01", L"00:00:00"), Widen(kLongTitle)},
                      }));
}

TEST_F(ViewHistoryMessagesTest, PreviewWritesThePageSetAndShowsTheLink) {
    const std::string page =
        Write({"4=xyz20050601120000.msg", "http://news.example.com/7", kOldTitle, {"one", "two"}});
    Write({"4=xyz20050701120000.msg", "http://other", kNewTitle, {}});
    ASSERT_TRUE(ClickCategory(4));

    ASSERT_TRUE(ClickRow(1));

    const auto content = TempContent();
    EXPECT_EQ(content.at("krvmsg.htm"), page);
    EXPECT_EQ(content.at("msgpic1.jpg"), "one");
    EXPECT_EQ(content.at("msgpic2.jpg"), "two");
    const std::span<const char> background = platform::Resource("bg", "FILE");
    EXPECT_EQ(content.at("msgbg.gif"), std::string(background.begin(), background.end()));
    EXPECT_EQ(content.size(), 4u);
    EXPECT_EQ(*PictureFiles, (std::vector<std::string>{StoreTempPath("msgpic1.jpg"),
                                                       StoreTempPath("msgpic2.jpg")}));
    EXPECT_EQ(CurrentLink, "http://news.example.com/7");
    EXPECT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://news.example.com/7");
}

TEST_F(ViewHistoryMessagesTest, SeveralSelectedPreviewTheFirstInListOrder) {
    Write({"4=xyz20050601120000.msg", "http://june", kOldTitle, {}});
    Write({"4=xyz20050701120000.msg", "http://july", kNewTitle, {}});
    Write({"4=xyz20050801120000.msg", "http://august", kNewTitle, {}});
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_TRUE(ClickRow(2));
    ASSERT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://june");

    ASSERT_TRUE(ClickRow(1, {VK_CONTROL}));

    EXPECT_EQ(Selected(), (std::set<int>{1, 2}));
    EXPECT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://july");
}

TEST_F(ViewHistoryMessagesTest, ListingLeavesThePreviewItsLinkAndItsPageSetAlone) {
    Write({"4=xyz20050601120000.msg", "http://previewed", kOldTitle, {"p"}});
    Write({"3=xyz20050601120000.msg", "http://listed", kNewTitle, {}});
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_TRUE(ClickRow(0));
    const auto previewed = TempContent();
    const std::vector<std::string> pictures = *PictureFiles;

    ASSERT_TRUE(ClickCategory(3));

    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(TempContent(), previewed);
    EXPECT_EQ(*PictureFiles, pictures);
    EXPECT_EQ(CurrentLink, "http://previewed");
    EXPECT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://previewed");
}

TEST_F(ViewHistoryMessagesTest, DocumentCompleteDeletesThePageSetAndKeepsThePictureList) {
    Write({"4=xyz20050601120000.msg", "http://a", kOldTitle, {"one", "two", "three"}});
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_TRUE(ClickRow(0));
    ASSERT_EQ(TempContent().size(), 5u);
    const std::vector<std::string> pictures = *PictureFiles;

    CompleteDocument();

    EXPECT_TRUE(TempContent().empty());
    EXPECT_EQ(*PictureFiles, pictures);
    // A second notification, for a frame say, finds nothing left to delete.
    CompleteDocument();
    EXPECT_TRUE(TempContent().empty());
    EXPECT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://a");
}

// View hands the link to the shell. A link that names a missing file makes the shell fail with
// "file not found", and one of a file of no known type with "no association": the box that
// follows tells which link was opened, or that none was.
enum class ViewSetUp { NoSelection, SelectedBeforeAnyPreview, AfterPreview, AfterAnotherListing };

struct ViewCase {
    std::string name;
    ViewSetUp setUp;
    std::vector<std::wstring> boxes;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryViewTest : public ViewHistoryMessagesTest,
                            public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewHistoryViewTest, OpensThePreviewedLinkOrNothing) {
    const std::string missing = StoreTempPath("missing.htm");
    const std::string unassociated = StoreTempPath("note.krvunassociated");
    platform::WriteWholeFile(unassociated, std::span<const char>("x", 1));
    Write({"4=xyz20050601120000.msg", missing, kOldTitle, {}});
    Write({"3=xyz20050601120000.msg", unassociated, kNewTitle, {}});
    ASSERT_TRUE(ClickCategory(4));
    switch (GetParam().setUp) {
        case ViewSetUp::NoSelection:
            ASSERT_TRUE(ClickRow(0));
            Select({});
            break;
        case ViewSetUp::SelectedBeforeAnyPreview:
            Select({0});
            break;
        case ViewSetUp::AfterPreview:
            ASSERT_TRUE(ClickRow(0));
            break;
        case ViewSetUp::AfterAnotherListing:
            ASSERT_TRUE(ClickRow(0));
            ASSERT_TRUE(ClickCategory(3));
            Select({0});
            break;
    }

    {
        // The shell shows a box of its own before it fails.
        krv::test::BoxDismisser dismisser;
        form_->tb_View->Click();
        dismisser.Finish();
    }

    std::vector<std::wstring> texts;
    for (const Box& box : TakeBoxes()) {
        texts.push_back(box.text);
        EXPECT_EQ(box.caption, kInformation);
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_ICONERROR));
    }
    EXPECT_EQ(texts, GetParam().boxes);
}

INSTANTIATE_TEST_SUITE_P(
    ViewHistory, ViewHistoryViewTest,
    ::testing::Values(ViewCase{"NoSelectionDoesNothing", ViewSetUp::NoSelection, {}},
                      ViewCase{
                          "NothingPreviewedDoesNothing", ViewSetUp::SelectedBeforeAnyPreview, {}},
                      ViewCase{"OpensThePreviewedLink", ViewSetUp::AfterPreview, {kFileNotFound}},
                      ViewCase{"AnotherListingKeepsThePreviewedLink",
                               ViewSetUp::AfterAnotherListing,
                               {kFileNotFound}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ViewHistoryMessagesTest, ViewOfAnUnassociatedFileSaysSo) {
    const std::string unassociated = StoreTempPath("note.krvunassociated");
    platform::WriteWholeFile(unassociated, std::span<const char>("x", 1));
    Write({"3=xyz20050601120000.msg", unassociated, kNewTitle, {}});
    ASSERT_TRUE(ClickCategory(3));
    ASSERT_TRUE(ClickRow(0));

    {
        krv::test::BoxDismisser dismisser;
        form_->tb_View->Click();
        dismisser.Finish();
    }

    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNoAssociation);
    EXPECT_EQ(boxes[0].caption, kNoAssociationCaption);
}

// Four messages of category 4, listed newest first as rows 0 to 3.
const Message kListed[] = {
    {"4=xyz20050901120000.msg", "http://sep", kNewTitle, {}},
    {"4=xyz20050801120000.msg", "http://aug", kNewTitle, {}},
    {"4=xyz20050701120000.msg", "http://jul", kOldTitle, {}},
    {"4=xyz20050601120000.msg", "http://jun", kOldTitle, {}},
};

struct DeleteCase {
    std::string name;
    bool all;                     // Delete all, else Delete selected
    int answer;                   // the question's answer (Delete all)
    std::set<int> selected;       // rows selected before the command
    std::set<int> readOnly;       // rows whose file cannot be deleted
    std::set<int> goneBefore;     // rows whose file went away before the command
    std::set<int> remaining;      // rows, by their place before, still listed afterwards
    std::set<int> stillSelected;  // of those, the ones selected, by their place afterwards
    std::vector<std::wstring> boxes;
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryDeleteTest : public ViewHistoryMessagesTest,
                              public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ViewHistoryDeleteTest, DeletesTheFilesOfTheItemsAndKeepsWhatCouldNotBeDeleted) {
    const DeleteCase& c = GetParam();
    for (const Message& message : kListed) {
        Write(message);
    }
    Write({"3=xyz20050601120000.msg", "http://other", kNewTitle, {}});
    Write({"4=xyz20051001120000.msg.tmp", "http://unlisted", kNewTitle, {}});
    ASSERT_TRUE(ClickCategory(4));
    // The previewed message may go; what the preview shows stays.
    ASSERT_TRUE(ClickRow(0));
    const std::wstring status = form_->pnl_Status.Text();
    const std::vector<Row> before = Rows();
    ASSERT_EQ(before.size(), std::size(kListed));
    Select(c.selected);
    for (int row : c.readOnly) {
        ::SetFileAttributesW(Widen(HistoryPath(kListed[row].name)).c_str(),
                             FILE_ATTRIBUTE_READONLY);
    }
    for (int row : c.goneBefore) {
        ASSERT_TRUE(platform::RemoveFile(HistoryPath(kListed[row].name)));
    }
    boxAnswer_ = c.answer;

    (c.all ? form_->tb_DelAll : form_->tb_DelInfo)->Click();

    std::vector<Row> expectedRows;
    for (int row = 0; row < static_cast<int>(before.size()); ++row) {
        const bool listed = c.remaining.count(row) != 0;
        if (listed) {
            expectedRows.push_back(before[static_cast<std::size_t>(row)]);
        }
        EXPECT_EQ(Exists(kListed[row].name), listed && c.goneBefore.count(row) == 0)
            << "row " << row;
    }
    EXPECT_EQ(Rows(), expectedRows);
    EXPECT_EQ(Selected(), c.stillSelected);
    EXPECT_TRUE(Exists("3=xyz20050601120000.msg"));
    EXPECT_TRUE(Exists("4=xyz20051001120000.msg.tmp"));
    EXPECT_EQ(form_->pnl_Status.Text(), status);

    std::vector<std::wstring> texts;
    for (const Box& box : TakeBoxes()) {
        texts.push_back(box.text);
        if (box.text == kConfirmDeleteAll) {
            EXPECT_EQ(box.caption, kQuestion);
            EXPECT_EQ(box.flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
        } else {
            EXPECT_EQ(box.caption, kInformation);
            EXPECT_EQ(box.flags, static_cast<UINT>(MB_ICONERROR));
        }
    }
    EXPECT_EQ(texts, c.boxes);
}

INSTANTIATE_TEST_SUITE_P(
    ViewHistory, ViewHistoryDeleteTest,
    ::testing::Values(
        DeleteCase{"SelectedWithNothingSelected",
                   false,
                   IDOK,
                   {},
                   {},
                   {},
                   {0, 1, 2, 3},
                   {},
                   {kChooseToDelete}},
        DeleteCase{"SelectedThreeWithThePreviewed", false, IDOK, {0, 2, 3}, {}, {}, {1}, {}, {}},
        DeleteCase{"SelectedWithAReadOnlyFile",
                   false,
                   IDOK,
                   {1, 2, 3},
                   {2},
                   {},
                   {0, 2},
                   {1},
                   {kSomeNotDeleted}},
        DeleteCase{"SelectedWithAFileAlreadyGone", false, IDOK, {1, 2}, {}, {1}, {0, 3}, {}, {}},
        DeleteCase{"AllAnsweredCancel",
                   true,
                   IDCANCEL,
                   {1},
                   {},
                   {},
                   {0, 1, 2, 3},
                   {1},
                   {kConfirmDeleteAll}},
        DeleteCase{"AllAnsweredOk", true, IDOK, {1}, {}, {}, {}, {}, {kConfirmDeleteAll}},
        DeleteCase{"AllWithReadOnlyFiles",
                   true,
                   IDOK,
                   {},
                   {1, 3},
                   {},
                   {1, 3},
                   {0, 1},
                   {kConfirmDeleteAll, kSomeNotDeleted}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ViewHistoryMessagesTest, DeleteAllOnAnEmptyListAsksAndDeletesNothing) {
    Write({"3=xyz20050601120000.msg", "http://other", kNewTitle, {}});
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_EQ(form_->lv_History.ItemCount(), 0);

    form_->tb_DelAll->Click();

    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kConfirmDeleteAll);
    EXPECT_TRUE(Exists("3=xyz20050601120000.msg"));
}

// A message file that the reader refuses, in the middle of its category.
enum class Refusal { Damaged, HeldOpen };

struct RefusalCase {
    std::string name;
    Refusal refusal;
    std::string error;  // how the error box's text begins
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryRefusedMessageTest : public ViewHistoryMessagesTest,
                                      public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ViewHistoryRefusedMessageTest, IsListedWithoutTitleAndItsPreviewShowsTheError) {
    Write({"5=xyz20050601120000.msg", "http://jun", kOldTitle, {}});
    Write({"5=xyz20050801120000.msg", "http://aug", kNewTitle, {}});
    const std::string refused = "5=xyz20050701120000.msg";
    base::win32::UniqueFileHandle holder;
    if (GetParam().refusal == Refusal::Damaged) {
        // Cut short, the page record claims more bytes than the file holds.
        const std::string bytes = krv::PackMessage({"http://jul", std::string(200, 'p'), {}});
        platform::WriteWholeFile(HistoryPath(refused), std::span<const char>(bytes.data(), 60));
    } else {
        Write({refused, "http://jul", kLongTitle, {}});
        holder.Reset(::CreateFileW(Widen(HistoryPath(refused)).c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
    }

    ASSERT_TRUE(ClickCategory(5));

    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {Caption(L"2005", L"08", L"01", L"12:00:00"), Widen(kNewTitle)},
                          {Caption(L"2005", L"07", L"01", L"12:00:00"), L""},
                          {Caption(L"2005", L"06", L"01", L"12:00:00"), Widen(kOldTitle)},
                      }));
    EXPECT_TRUE(TakeBoxes().empty()) << "the listing showed a box";

    ASSERT_TRUE(ClickRow(1));
    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Narrow(boxes[0].text).rfind(GetParam().error, 0), 0u) << Narrow(boxes[0].text);
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(form_->pnl_Status.Text(), L"");

    holder.Reset();
    form_->tb_DelInfo->Click();
    EXPECT_FALSE(Exists(refused));
    EXPECT_EQ(Rows().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    ViewHistory, ViewHistoryRefusedMessageTest,
    ::testing::Values(RefusalCase{"Damaged", Refusal::Damaged, "Stream read error"},
                      RefusalCase{"HeldOpen", Refusal::HeldOpen, "Cannot open file \""}),
    [](const auto& info) { return info.param.name; });

// The widths the columns must have after a listing: each item, one after the other, widens a
// column that is narrower than it asks for: "A" per caption byte and three "杜", "杜" per title
// byte, in the form's font.
struct WidthCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> messages;  // file name, title (GBK)
    std::optional<std::pair<int, int>> startWidths;             // as if dragged by the user
};

void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewHistoryColumnWidthTest : public ViewHistoryMessagesTest,
                                   public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ViewHistoryColumnWidthTest, ColumnsTakeTheWidthsThatEachItemInTurnAsksFor) {
    const WidthCase& c = GetParam();
    for (const auto& [name, title] : c.messages) {
        Write({name, "http://x/", title, {}});
    }
    ui::ListView& list = form_->lv_History;
    if (c.startWidths) {
        list.SetColumnWidth(0, c.startWidths->first);
        list.SetColumnWidth(1, c.startWidths->second);
    }
    int dateWidth = list.ColumnWidth(0);
    int titleWidth = list.ColumnWidth(1);
    const ui::UniqueFont font =
        ui::CreateFontFrom({L"宋体", GB2312_CHARSET, ui::ScaleForDpi(12, form_->Dpi())});
    const int a = ui::TextWidth(font.Get(), L"A");
    const int chinese = ui::TextWidth(font.Get(), L"杜");
    ASSERT_GT(a, 0);
    // No column is wider than a list view's column can be.
    const auto asked = [](std::int64_t width) {
        return static_cast<int>(std::min<std::int64_t>(width, kWidestColumn));
    };
    for (const auto& [name, title] : c.messages) {
        const std::int64_t caption = krv::MessageDateCaption(name).size();
        dateWidth = std::max(dateWidth, asked(a * caption + 3 * chinese));
        titleWidth = std::max(titleWidth, asked(static_cast<std::int64_t>(title.size()) * chinese));
    }

    ASSERT_TRUE(ClickCategory(4));

    EXPECT_EQ(list.ItemCount(), static_cast<int>(c.messages.size()));
    EXPECT_EQ(list.ColumnWidth(0), dateWidth);
    EXPECT_EQ(list.ColumnWidth(1), titleWidth);
}

INSTANTIATE_TEST_SUITE_P(
    ViewHistory, ViewHistoryColumnWidthTest,
    ::testing::Values(WidthCase{"ShortTitlesKeepTheTitleColumn",
                                {{"4=xyz20050601120000.msg", "a"},
                                 {"4=xyz20050701120000.msg", "bc"}},
                                std::nullopt},
                      WidthCase{"TheWidestOfChineseAndAsciiTitles",
                                {{"4=xyz20050601120000.msg", kOldTitle},
                                 {"4=xyz20050701120000.msg", kLongTitle},
                                 {"4=xyz20050801120000.msg", "an ASCII title of some length"},
                                 {"4=xyz20050901120000.msg", std::string("x") + kNewTitle}},
                                std::nullopt},
                      WidthCase{"CaptionsOfEveryLength",
                                {{"4=x.msg", ""},
                                 {"4=xyz2005.msg", "t"},
                                 {"4=xyz200506011200.msg", "tt"},
                                 {"4=xyz20050601120000 and more.msg", "ttt"}},
                                std::nullopt},
                      WidthCase{"WiderThanEveryItemStaysAsItIs",
                                {{"4=xyz20050601120000.msg", kLongTitle}, {"4=x.msg", "a"}},
                                std::pair{900, 1000}},
                      WidthCase{"OnlyTheNarrowerColumnGrows",
                                {{"4=xyz20050601120000.msg", kLongTitle}},
                                std::pair{900, 20}},
                      // A page written on one line has all of it for its title.
                      WidthCase{"ATitleWiderThanAColumnCanBe",
                                {{"4=xyz20050601120000.msg", "a"},
                                 {"4=xyz20050701120000.msg", std::string(3000, 'w')}},
                                std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The file name of message n of a long category: one second apart, so every caption differs.
std::string LongListName(int message) {
    char name[40];
    std::snprintf(name, sizeof name, "4=xyz20050101%02d%02d%02d.msg", message / 3600,
                  (message / 60) % 60, message % 60);
    return name;
}

// The bare file names of the listed items, in list order.
std::vector<std::string> ListedNames(const ui::ListView& list) {
    std::vector<std::string> names;
    for (int item = 0; item < list.ItemCount(); ++item) {
        names.push_back(list.ItemData<HistoryItem>(item)->fileName);
    }
    return names;
}

TEST_F(ViewHistoryMessagesTest, EqualCaptionsStandTogetherInTheOrderOfTheFolderSearch) {
    // Names that differ only in the bytes the caption does not show: runs of equal captions
    // long enough for a sort to move them about.
    for (int unnamed = 0; unnamed < 20; ++unnamed) {
        const std::string prefix = "4=k" + std::to_string(10 + unnamed);
        Write({prefix + "20050601120000.msg", "http://a", "a", {}});
        Write({prefix + "20050701120000.msg", "http://b", "b", {}});
    }
    Write({"4=xyz20050801120000.msg", "http://c", "c", {}});
    std::vector<std::string> searchOrder;
    krv::ListCategoryMessages(krv::HistoryDir(AppDir), "4", [&](const krv::HistoryEntry& entry) {
        searchOrder.push_back(entry.fileName);
    });
    std::vector<std::string> expected;
    for (const char* date : {"20050801", "20050701", "20050601"}) {
        for (const std::string& name : searchOrder) {
            if (name.find(date) != std::string::npos) {
                expected.push_back(name);
            }
        }
    }

    ASSERT_TRUE(ClickCategory(4));

    EXPECT_EQ(ListedNames(form_->lv_History), expected);
}

TEST_F(ViewHistoryMessagesTest, DeleteOfSelectedItemsScatteredOverALongList) {
    constexpr int kMessages = 400;
    for (int message = 0; message < kMessages; ++message) {
        Write({LongListName(message), "http://x/", "title " + std::to_string(message), {}});
    }
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_EQ(form_->lv_History.ItemCount(), kMessages);
    const std::vector<std::string> before = ListedNames(form_->lv_History);
    // Rows are newest first: row r shows message kMessages - 1 - r.
    std::set<int> selected{0, kMessages - 1};
    for (int row = 3; row < kMessages; row += 7) {
        selected.insert(row);
    }
    const std::set<int> readOnly{3, 199, kMessages - 1};
    for (int row : readOnly) {
        ::SetFileAttributesW(Widen(HistoryPath(before[static_cast<std::size_t>(row)])).c_str(),
                             FILE_ATTRIBUTE_READONLY);
    }
    Select(selected);

    form_->tb_DelInfo->Click();

    std::vector<std::string> remaining;
    std::set<int> stillSelected;
    for (int row = 0; row < kMessages; ++row) {
        const std::string& name = before[static_cast<std::size_t>(row)];
        const bool stays = selected.count(row) == 0 || readOnly.count(row) != 0;
        EXPECT_EQ(Exists(name), stays) << name;
        if (stays) {
            if (readOnly.count(row) != 0) {
                stillSelected.insert(static_cast<int>(remaining.size()));
            }
            remaining.push_back(name);
        }
    }
    EXPECT_EQ(ListedNames(form_->lv_History), remaining);
    EXPECT_EQ(Selected(), stillSelected);
    for (int row = 0; row < form_->lv_History.ItemCount(); ++row) {
        EXPECT_EQ(form_->lv_History.Caption(row),
                  Widen(krv::MessageDateCaption(remaining[static_cast<std::size_t>(row)])));
    }
    EXPECT_EQ(ListView_GetItemCount(form_->lv_History.Handle()),
              static_cast<int>(remaining.size()));
    std::vector<std::wstring> texts;
    for (const Box& box : TakeBoxes()) {
        texts.push_back(box.text);
    }
    EXPECT_EQ(texts, std::vector<std::wstring>{kSomeNotDeleted});
}

TEST_F(ViewHistoryMessagesTest, RelistingWhileItemsAreSelectedListsAfreshWithNothingSelected) {
    constexpr int kMessages = 300;
    for (int message = 0; message < kMessages; ++message) {
        Write({LongListName(message), "http://x/", "title " + std::to_string(message), {}});
    }
    Write({"3=xyz20050601120000.msg", "http://a", "a", {}});
    Write({"3=xyz20050701120000.msg", "http://b", "b", {}});
    ASSERT_TRUE(ClickCategory(4));
    Select({0, 150, kMessages - 1});
    ListView_SetItemState(form_->lv_History.Handle(), kMessages - 1, LVIS_FOCUSED, LVIS_FOCUSED);
    ListView_EnsureVisible(form_->lv_History.Handle(), kMessages - 1, FALSE);
    ASSERT_TRUE(platform::RemoveFile(HistoryPath(LongListName(kMessages - 1))));
    Write({LongListName(kMessages), "http://x/", "newest", {}});

    ::Sleep(::GetDoubleClickTime() + 50);
    ASSERT_TRUE(ClickCategory(4));

    EXPECT_EQ(form_->lv_History.ItemCount(), kMessages);
    EXPECT_EQ(ListView_GetItemCount(form_->lv_History.Handle()), kMessages);
    EXPECT_EQ(form_->lv_History.SubItemText(0, 1), L"newest");
    EXPECT_EQ(form_->lv_History.ItemData<HistoryItem>(0)->fileName, LongListName(kMessages));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(ListView_GetNextItem(form_->lv_History.Handle(), -1, LVNI_FOCUSED), -1);

    Select({1, 150, kMessages - 1});
    ASSERT_TRUE(ClickCategory(3));

    EXPECT_EQ(Rows(), (std::vector<Row>{{Caption(L"2005", L"07", L"01", L"12:00:00"), L"b"},
                                        {Caption(L"2005", L"06", L"01", L"12:00:00"), L"a"}}));
    EXPECT_EQ(ListView_GetItemCount(form_->lv_History.Handle()), 2);
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(form_->lv_History.FirstSelected().has_value());
}

// ---------------------------------------------------------------------------------------------
// The keyboard

class ViewHistoryKeyboardTest : public ViewHistoryMessagesTest {
  protected:
    void Focus(ui::Control& control) {
        control.SetFocus();
        ASSERT_TRUE(krv::test::ProcessUntil(application_,
                                            [&] { return ::GetFocus() == control.Handle(); }));
    }

    // Presses the keys and returns once they have been handled, with whatever they posted: F6,
    // which no control of the window acts on, comes last.
    void PressKeys(std::initializer_list<WORD> keys, const std::vector<WORD>& held = {}) {
        bool done = false;
        ui::ApplicationEvents sentinel;
        sentinel.onMessage = [&](MSG& message, bool&) {
            done = done || (message.message == WM_KEYUP && message.wParam == VK_F6);
        };
        for (const WORD key : keys) {
            krv::test::PressKey(key, held);
        }
        krv::test::PressKey(VK_F6);
        // What a key posts comes before the input after it.
        ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] { return done; }));
    }
};

TEST_F(ViewHistoryKeyboardTest, EnterOnALeafListsItAsAClickDoesAndArrowKeysListNothing) {
    Write({"3=xyz20050601120000.msg", "http://three", kOldTitle, {}});
    Write({"4=xyz20050701120000.msg", "http://four", kNewTitle, {}});
    Write({"5=xyz20050801120000.msg", "http://five", kLongTitle, {}});
    ui::TreeView& tree = form_->tv_History;
    tree.Select(Leaf(3));
    ASSERT_NO_FATAL_FAILURE(Focus(tree));

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_DOWN, VK_SPACE}));
    EXPECT_EQ(tree.Selected(), Leaf(4));
    EXPECT_TRUE(Rows().empty());

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_RETURN}));
    const std::vector<Row> four{{Caption(L"2005", L"07", L"01", L"12:00:00"), Widen(kNewTitle)}};
    EXPECT_EQ(Rows(), four);

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_DOWN, VK_UP, VK_UP}));
    EXPECT_EQ(tree.Selected(), Leaf(3));
    EXPECT_EQ(Rows(), four);

    // A group lists nothing, by Enter as by a click.
    tree.Select(tree.NodeAt(0));
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_RETURN}));
    EXPECT_EQ(Rows(), four);
    EXPECT_EQ(::GetFocus(), tree.Handle());
    EXPECT_TRUE(TempContent().empty()) << "a listing previewed";
    EXPECT_TRUE(CurrentLink.empty());
}

TEST_F(ViewHistoryKeyboardTest, EnterInTheListPreviewsTheFirstSelectedAndArrowKeysPreviewNothing) {
    Write({"4=xyz20050601120000.msg", "http://june", kOldTitle, {}});
    Write({"4=xyz20050701120000.msg", "http://july", kNewTitle, {}});
    Write({"4=xyz20050801120000.msg", "http://august", kLongTitle, {"picture"}});
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_TRUE(ClickRow(2));
    ASSERT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://june");
    ui::ListView& list = form_->lv_History;

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_UP, VK_UP, VK_SPACE}));
    EXPECT_EQ(Selected(), std::set<int>{0});
    EXPECT_EQ(CurrentLink, "http://june");
    EXPECT_EQ(TempContent().count("msgpic1.jpg"), 0u) << "August's picture was written";

    // Two rows selected, the focus on the second: the first selected is previewed.
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_DOWN}, {VK_SHIFT}));
    ASSERT_EQ(Selected(), (std::set<int>{0, 1}));
    ASSERT_EQ(ListView_GetNextItem(list.Handle(), -1, LVNI_FOCUSED), 1);
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_RETURN}));
    EXPECT_EQ(form_->pnl_Status.Text(), kLinkLabel + L"http://august");
    EXPECT_EQ(TempContent().at("msgpic1.jpg"), "picture");
    EXPECT_EQ(Selected(), (std::set<int>{0, 1}));
    EXPECT_EQ(::GetFocus(), list.Handle());
}

TEST_F(ViewHistoryKeyboardTest, TabReachesTheToolBarWhereEnterPressesTheHotButton) {
    Write({"4=xyz20050601120000.msg", "http://june", kOldTitle, {}});
    ASSERT_TRUE(ClickCategory(4));
    ASSERT_NO_FATAL_FAILURE(Focus(form_->tv_History));

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_TAB}));
    EXPECT_EQ(::GetFocus(), form_->lv_History.Handle());
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_TAB}));
    ASSERT_EQ(::GetFocus(), form_->ToolBar1.Handle());
    // The hot button starts at View; Right passes the separator to Delete.
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_RIGHT, VK_RETURN}));

    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kChooseToDelete);
    EXPECT_TRUE(Exists("4=xyz20050601120000.msg"));

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_TAB}));
    EXPECT_EQ(::GetFocus(), form_->tv_History.Handle());
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_TAB}, {VK_SHIFT}));
    EXPECT_EQ(::GetFocus(), form_->ToolBar1.Handle());
}

// ---------------------------------------------------------------------------------------------
// Find

// Five messages of category 4, listed newest first as rows 0 to 4.
const Message kTitled[] = {
    {"4=xyz20050905120000.msg", "http://sasser", Gbk("Sasser蠕虫预警"), {}},
    {"4=xyz20050904120000.msg", "http://mydoom", Gbk("MyDoom病毒"), {}},
    // "?" is what a text that GBK cannot hold would become, narrowed loosely.
    {"4=xyz20050903120000.msg", "http://patch", Gbk("补丁下载?"), {}},
    {"4=xyz20050902120000.msg", "http://variant", Gbk("mydoom变种"), {}},
    {"4=xyz20050901120000.msg", "http://update", Gbk("病毒库更新"), {}},
};

// No row holds the focus.
constexpr int kNoFocus = -1;
constexpr int kNotFound = -1;

class ViewHistoryFindTest : public ViewHistoryKeyboardTest {
  protected:
    void SetUp() override {
        ViewHistoryKeyboardTest::SetUp();
        for (const Message& message : kTitled) {
            Write(message);
        }
        ASSERT_TRUE(ClickCategory(4));
        ASSERT_EQ(form_->lv_History.ItemCount(), static_cast<int>(std::size(kTitled)));
    }

    // Tells the window of Find Next as the dialog does, with a FINDREPLACEW of the test's.
    void SendFind(const std::wstring& text, bool down, bool matchCase) {
        FindNotice(form_->Handle(), text,
                   FR_FINDNEXT | (down ? FR_DOWN : 0) | (matchCase ? FR_MATCHCASE : 0))
            .Send();
    }

    int Focused() const {
        return ListView_GetNextItem(form_->lv_History.Handle(), -1, LVNI_FOCUSED);
    }

    // The row found: selected alone, focused and previewed.
    ::testing::AssertionResult Found(int row) const {
        const std::string link = kTitled[row].link;
        if (Selected() != std::set<int>{row} || Focused() != row ||
            form_->pnl_Status.Text() != kLinkLabel + Widen(link) || CurrentLink != link) {
            return ::testing::AssertionFailure() << "row " << row << " is not the one found: focus "
                                                 << Focused() << ", link " << CurrentLink;
        }
        return ::testing::AssertionSuccess();
    }

    HWND OpenDialog() {
        ui::FindDialog& dialog = form_->FindDialog1;
        PressKeys({'F'}, {VK_CONTROL});
        EXPECT_TRUE(dialog.IsOpen()) << "Ctrl+F opened no dialog";
        EXPECT_TRUE(krv::test::ProcessUntil(application_, [&] {
            return ::GetFocus() == ::GetDlgItem(dialog.Handle(), edt1);
        })) << "the dialog's text took no focus";
        return dialog.Handle();
    }
};

struct FindCase {
    const char* name;
    std::wstring text;
    bool down;
    bool matchCase;
    int focused;
    int found;
};

void PrintTo(const FindCase& c, std::ostream* out) {
    *out << c.name;
}

class ViewHistoryFindNextTest : public ViewHistoryFindTest,
                                public ::testing::WithParamInterface<FindCase> {};

// Find Next looks from the row after the focused one (before it, going up), round once, and
// previews the row found as a click does; when no title holds the text a box says so and the
// list stays as it was.
TEST_P(ViewHistoryFindNextTest, FindsInTheListedTitles) {
    const FindCase& c = GetParam();
    if (c.focused != kNoFocus) {
        ASSERT_TRUE(ClickRow(c.focused));
    }
    ASSERT_EQ(Focused(), c.focused);
    const std::wstring status = form_->pnl_Status.Text();
    const std::set<int> selected = Selected();
    const std::vector<Row> rows = Rows();

    SendFind(c.text, c.down, c.matchCase);

    if (c.found != kNotFound) {
        EXPECT_TRUE(Found(c.found));
        EXPECT_EQ(TempContent().count("krvmsg.htm"), 1u) << "no page set was written";
        EXPECT_TRUE(TakeBoxes().empty());
        return;
    }
    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"找不到“" + c.text + L"”");
    EXPECT_EQ(boxes[0].caption, kInformation);
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(Selected(), selected);
    EXPECT_EQ(Focused(), c.focused);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(form_->pnl_Status.Text(), status);
}

INSTANTIATE_TEST_SUITE_P(
    Find, ViewHistoryFindNextTest,
    ::testing::Values(FindCase{"DownToTheNextHolder", L"mydoom", true, false, 1, 3},
                      FindCase{"DownRoundPastTheLast", L"mydoom", true, false, 3, 1},
                      FindCase{"UpToThePreviousHolder", L"MYDOOM", false, false, 3, 1},
                      FindCase{"UpRoundPastTheFirst", L"mydoom", false, false, 1, 3},
                      FindCase{"TheFocusedRowItselfLast", L"Sasser", true, false, 0, 0},
                      FindCase{"MatchCasePassesOtherCases", L"MyDoom", true, true, 3, 1},
                      FindCase{"MatchCaseFindsNone", L"MYDOOM", true, true, 1, kNotFound},
                      FindCase{"ChineseDown", L"病毒", true, false, 1, 4},
                      FindCase{"ChineseUpRound", L"病毒", false, false, 0, 4},
                      FindCase{"ChineseAndAscii", L"m病毒", false, false, 4, 1},
                      FindCase{"NoFocusDownFromTheFirst", L"病毒", true, false, kNoFocus, 1},
                      FindCase{"NoFocusUpFromTheLast", L"mydoom", false, false, kNoFocus, 3},
                      FindCase{"NoTitleHoldsIt", L"Blaster", true, false, 1, kNotFound},
                      FindCase{"NotInGbk", L"한", true, false, 1, kNotFound}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewHistoryFindTest, F3AndShiftF3FindTheLastTextAgainDownAndUp) {
    ASSERT_TRUE(ClickRow(1));
    ASSERT_NO_FATAL_FAILURE(Focus(form_->lv_History));
    SendFind(L"MyDoom", false, true);
    ASSERT_TRUE(Found(1)) << "only row 1 holds it in its case";
    SendFind(L"mydoom", true, false);
    ASSERT_TRUE(Found(3));

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_F3}));
    EXPECT_TRUE(Found(1));
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_F3}, {VK_SHIFT}));
    EXPECT_TRUE(Found(3));
    // From the tree too: the keys are the window's.
    ASSERT_NO_FATAL_FAILURE(Focus(form_->tv_History));
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_F3}, {VK_SHIFT}));
    EXPECT_TRUE(Found(1));
    EXPECT_FALSE(form_->FindDialog1.IsOpen());
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ViewHistoryFindTest, F3BeforeAnyTextOpensTheDialog) {
    ASSERT_TRUE(ClickRow(2));
    ASSERT_NO_FATAL_FAILURE(Focus(form_->lv_History));

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_F3}));

    EXPECT_TRUE(form_->FindDialog1.IsOpen());
    EXPECT_TRUE(Found(2)) << "F3 moved the selection";
}

TEST_F(ViewHistoryFindTest, TheRowFoundIsScrolledIntoView) {
    // Category 5: sixty messages, of which the oldest, the last row, alone holds the text.
    constexpr int kCount = 60;
    for (int day = 1; day <= kCount; ++day) {
        const std::string stamp =
            std::to_string(20050000 + (day - 1) / 28 * 100 + 101 + (day - 1) % 28) + "120000";
        Write({"5=xyz" + stamp + ".msg", "http://" + stamp, day == 1 ? "Blaster" : "Sasser", {}});
    }
    ASSERT_TRUE(ClickCategory(5));
    ASSERT_TRUE(ClickRow(0));
    const HWND list = form_->lv_History.Handle();
    ASSERT_GT(kCount, ListView_GetCountPerPage(list)) << "the list shows every row at once";

    SendFind(L"blaster", true, false);

    EXPECT_EQ(Selected(), std::set<int>{kCount - 1});
    EXPECT_EQ(CurrentLink, "http://20050101120000");
    const int top = ListView_GetTopIndex(list);
    EXPECT_LE(top, kCount - 1);
    EXPECT_GT(top + ListView_GetCountPerPage(list), kCount - 1)
        << "row " << kCount - 1 << " is out of view";
}

// The real dialog, worked with real keys: Chinese texts cannot be typed into it under Wine in
// a locale whose code page is not 936, so these are ASCII.
TEST_F(ViewHistoryFindTest, CtrlFOpensTheDialogWhoseFindNextFindsAndEscClosesIt) {
    ASSERT_TRUE(ClickRow(1));
    ASSERT_NO_FATAL_FAILURE(Focus(form_->lv_History));
    const HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), form_->Handle());
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, chx1))) << "Whole word shows";

    ASSERT_NO_FATAL_FAILURE(PressKeys({'M', 'Y', 'D', 'O', 'O', 'M', VK_RETURN}));
    EXPECT_TRUE(Found(3));
    EXPECT_EQ(::GetForegroundWindow(), dialog) << "the dialog lost the front";

    // Find Next pressed with the mouse, then Up.
    const HWND findNext = ::GetDlgItem(dialog, IDOK);
    RECT client{};
    ::GetClientRect(findNext, &client);
    krv::test::ClickAt(findNext, krv::test::Centre(client));
    EXPECT_TRUE(krv::test::ProcessUntil(application_, [&] { return Found(1); }));
    ::CheckRadioButton(dialog, rad1, rad2, rad1);
    ::CheckDlgButton(dialog, chx2, BST_CHECKED);
    krv::test::ClickAt(findNext, krv::test::Centre(client));
    EXPECT_TRUE(krv::test::ProcessUntil(application_, [&] { return Found(3); }))
        << "up, round past the first, in its case";

    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_ESCAPE}));
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(form_->FindDialog1.IsOpen());
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(krv::test::ProcessUntil(application_, [&] {
        return ::GetFocus() == form_->lv_History.Handle();
    })) << "the focus did not come back to the list";
    // The dialog's last choice of case stays.
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_F3}));
    EXPECT_TRUE(Found(3)) << "mydoom in its case is in row 3 alone";
}

TEST_F(ViewHistoryFindTest, TheDialogsFindNextSaysWhenNoTitleHoldsTheText) {
    ASSERT_TRUE(ClickRow(0));
    ASSERT_NO_FATAL_FAILURE(Focus(form_->lv_History));
    ASSERT_NE(OpenDialog(), nullptr);

    ASSERT_NO_FATAL_FAILURE(PressKeys({'B', 'L', 'A', 'S', 'T', 'E', 'R', VK_RETURN}));

    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"找不到“blaster”");
    EXPECT_TRUE(Found(0)) << "the list changed";
}

// With the dialog open, the message filter still drops F5 and the right button everywhere,
// the dialog included, and the window's access keys work when it has the focus again.
TEST_F(ViewHistoryFindTest, TheMessageFilterAndTheAccessKeysWorkWithTheDialogOpen) {
    const HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    MessageRecorder text(::GetDlgItem(dialog, edt1));
    ASSERT_NO_FATAL_FAILURE(PressKeys({VK_F5}));
    RECT client{};
    ::GetClientRect(::GetDlgItem(dialog, edt1), &client);
    krv::test::ClickAt(::GetDlgItem(dialog, edt1), krv::test::Centre(client), {},
                       krv::test::MouseButton::kRight);
    ASSERT_NO_FATAL_FAILURE(PressKeys({}));
    EXPECT_FALSE(text.SawKey(VK_F5));
    EXPECT_FALSE(text.Saw(WM_RBUTTONDOWN));
    EXPECT_FALSE(text.Saw(WM_RBUTTONUP));

    ASSERT_NO_FATAL_FAILURE(Focus(form_->lv_History));
    ASSERT_NO_FATAL_FAILURE(PressKeys({'D'}, {VK_MENU}));
    const std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kChooseToDelete);
    EXPECT_TRUE(form_->FindDialog1.IsOpen());
}

TEST_F(ViewHistoryFindTest, ClosingTheWindowWithTheDialogOpenLeavesNothingBehind) {
    const HWND dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    const HWND window = form_->Handle();

    form_->Close();

    EXPECT_FALSE(::IsWindow(window));
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(form_->FindDialog1.IsOpen());
    EXPECT_EQ(form_->FindDialog1.Handle(), nullptr);
    std::vector<HWND> left;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND found, LPARAM list) {
            if (::IsWindowVisible(found)) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(found);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&left));
    EXPECT_TRUE(left.empty()) << left.size() << " windows are left";
    EXPECT_TRUE(TakeQuitMessage());
}

}  // namespace
