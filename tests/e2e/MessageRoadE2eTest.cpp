// The road of a message through the real ViewHistory.exe, worked from outside with real clicks:
// a leaf lists its category, a click on a row previews the message into the program's own
// temporary directory, View opens the previewed link, and the two delete commands remove
// message files and their rows.
#include "base/win32/WideText.h"
#include "message_store/MessageWriter.h"
#include "tests/e2e/MainWindowLayout.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/e2e/RemoteControls.h"
#include "tests/support/GbkText.h"
#include "tests/support/Input.h"
#include "tests/support/ProgramTexts.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WindowFigures.h"
#include "ui/Font.h"
#include "ui/Handle.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace krv::test::e2e {
namespace {

namespace fs = std::filesystem;
using namespace krv::test;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

// How long something that must happen may take, and how long "nothing happens" is watched.
constexpr auto kTimeout = 10s;
constexpr auto kQuietTime = 500ms;

const std::wstring kViewButton = L"查看(&V)";
const std::wstring kDeleteButton = L"删除信息(&D)";
const std::wstring kDeleteAllButton = L"删除所有信息(&A)";
const std::wstring kOfficialGroup = L"Korvan官方信息";
const std::wstring kForumGroup = L"BBS精华贴";

// A text as the message file holds it (GBK) and as the window shows it.
struct Text {
    std::string gbk;
    std::wstring shown;
};

const Text kVirus{Gbk("病毒"), L"病毒"};
const Text kWorm{Gbk("蠕虫"), L"蠕虫"};
const Text kTrojan{Gbk("木马"), L"木马"};
const Text kPatch{Gbk("补丁"), L"补丁"};
const Text kIndustryNews{Gbk("业界新闻"), L"业界新闻"};
// 22 characters, 44 bytes in GBK.
const Text kLongTitle{Gbk("这是一条标题很长的病毒预警信息用来撑宽标题列"),
                      L"这是一条标题很长的病毒预警信息用来撑宽标题列"};

// One message file: "<category>=xyz<stamp>.msg", its page holding the title on a line of its own.
struct Message {
    int category;
    std::string stamp;  // the 14 digits of year, month, day, hour, minute and second
    Text title;
    std::string link = "http://www.korvan.example/news";
    std::vector<std::string> pictures = {};

    std::string Name() const { return std::to_string(category) + "=xyz" + stamp + ".msg"; }
    std::string Page() const {
        return "<html>\r\n<head>\r\n<title>" + title.gbk + "</title>\r\n</head>\r\n<body>" + stamp +
               "</body>\r\n</html>\r\n";
    }
    std::wstring Caption() const {
        const std::wstring d(stamp.begin(), stamp.end());
        return d.substr(0, 4) + L"年" + d.substr(4, 2) + L"月" + d.substr(6, 2) + L"日 " +
               d.substr(8, 2) + L":" + d.substr(10, 2) + L":" + d.substr(12, 2);
    }
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool WaitUntil(const std::function<bool()>& done, Clock::duration timeout = kTimeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// What a message box of the program showed.
struct Box {
    std::wstring caption;
    std::wstring text;
    bool ok;
    bool cancel;
};

// A window text as the test's output shows it.
std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "box \"" << Utf8(box.caption) << "\": \"" << Utf8(box.text) << "\"";
}

Box ReadBox(HWND box) {
    return {WindowText(box), DialogItemText(box, kMessageBoxTextId), HasDialogItem(box, IDOK),
            HasDialogItem(box, IDCANCEL)};
}

std::vector<std::wstring> Captions(const std::vector<RemoteListRow>& rows) {
    std::vector<std::wstring> captions;
    for (const RemoteListRow& row : rows) {
        captions.push_back(row.caption);
    }
    return captions;
}

std::vector<std::wstring> Titles(const std::vector<RemoteListRow>& rows) {
    std::vector<std::wstring> titles;
    for (const RemoteListRow& row : rows) {
        titles.push_back(row.subItem1);
    }
    return titles;
}

std::vector<bool> Selection(const std::vector<RemoteListRow>& rows) {
    std::vector<bool> selected;
    for (const RemoteListRow& row : rows) {
        selected.push_back(row.selected);
    }
    return selected;
}

// Each case runs its own program in a scratch folder, with a temporary directory of its own.
class MessageRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CloseAllInstances();
        fs::create_directory(temp_);
        // The program started later inherits them.
        folder_.PointTempAt(temp_);
    }

    void TearDown() override { CloseAllInstances(); }

    fs::path FileOf(const Message& message) const {
        return folder_.Path() / L"history" / message.Name();
    }

    void Put(const Message& message) const {
        WriteBytes(FileOf(message),
                   krv::PackMessage({message.link, message.Page(), message.pictures}));
    }
    void Put(const std::vector<Message>& messages) const {
        for (const Message& message : messages) {
            Put(message);
        }
    }

    // A path inside the scratch folder as a link of a message file holds it.
    std::string LinkTo(const wchar_t* name) const {
        return base::win32::Narrow((folder_.Path() / name).wstring());
    }

    void Start() {
        program_.emplace(executable_);
        layout_ = FindLayout(WaitForMainWindow(program_->ProcessId()));
        ASSERT_NE(layout_.tree, nullptr);
        ASSERT_NE(layout_.list, nullptr);
        ASSERT_NE(layout_.toolBar, nullptr);
        ASSERT_NE(layout_.status, nullptr);
        SetForegroundWindow(layout_.main);
    }

    // Clicks the first node for which which holds; returns it, or null when there is none.
    HTREEITEM ClickNode(const std::function<bool(const RemoteTreeNode&)>& which) {
        for (const RemoteTreeNode& node : ReadTree(layout_.tree)) {
            if (which(node)) {
                ClickAt(Centre(TreeNodeScreenRect(layout_.tree, node.item)));
                return node.item;
            }
        }
        ADD_FAILURE() << "no such node in the tree";
        return nullptr;
    }
    void ClickLeaf(int category) {
        ClickNode([category](const RemoteTreeNode& node) {
            return !node.hasChildren && node.data == category;
        });
    }
    HTREEITEM ClickNode(const std::wstring& text) {
        return ClickNode([&text](const RemoteTreeNode& node) { return node.text == text; });
    }
    HTREEITEM SelectedNode() const {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(layout_.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    }

    std::vector<RemoteListRow> Rows() const { return ReadListRows(layout_.list); }

    // The rows once the list shows the captions expected (or, after the time-out, whatever it
    // shows then).
    std::vector<RemoteListRow> WaitForCaptions(const std::vector<std::wstring>& expected) const {
        WaitUntil([&] { return Captions(Rows()) == expected; });
        return Rows();
    }
    // Lists a category by its leaf and waits for its messages, given newest first.
    std::vector<RemoteListRow> List(int category, const std::vector<Message>& newestFirst) {
        std::vector<std::wstring> captions;
        for (const Message& message : newestFirst) {
            captions.push_back(message.Caption());
        }
        ClickLeaf(category);
        return WaitForCaptions(captions);
    }

    void ClickRow(int row) {
        ClickAt(Centre(ListRowScreenRect(layout_.list, row)));
        EXPECT_TRUE(WaitUntil([&] { return IsListRowSelected(layout_.list, row); }))
            << "row " << row << " was not selected by its click";
    }
    void CtrlClickRow(int row) {
        const bool was = IsListRowSelected(layout_.list, row);
        ClickAtOnceHeld(layout_.list, Centre(ListRowScreenRect(layout_.list, row)), {VK_CONTROL});
        EXPECT_TRUE(WaitUntil([&] { return IsListRowSelected(layout_.list, row) != was; }))
            << "Ctrl+click did not toggle row " << row;
    }
    // Selects a row with the keyboard, which brings no click and so no preview: a click on the
    // list below its rows gives it the focus and selects nothing, then Home selects the first.
    void SelectFirstRowWithKeyboard() {
        RECT client{};
        GetClientRect(layout_.list, &client);
        POINT below{client.left + 20, client.bottom - 10};
        MapWindowPoints(layout_.list, HWND_DESKTOP, &below, 1);
        ClickAt(below);
        ASSERT_TRUE(WaitUntil([&] { return IsListFocused(); })) << "the list took no focus";
        PressKey(VK_HOME);
        ASSERT_TRUE(WaitUntil([&] { return IsListRowSelected(layout_.list, 0); }))
            << "Home selected no row";
    }
    bool IsListFocused() const { return FocusedWindow() == layout_.list; }
    // The window of the program that has the keyboard focus, or null.
    HWND FocusedWindow() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(GetWindowThreadProcessId(layout_.main, nullptr), &info)
                   ? info.hwndFocus
                   : nullptr;
    }

    void PressButton(const std::wstring& caption) {
        const int index = FindToolButton(layout_.toolBar, caption);
        ASSERT_GE(index, 0) << "no tool button " << Utf8(caption);
        ClickAt(Centre(ToolButtonScreenRect(layout_.toolBar, index)));
    }

    std::wstring StatusText() const { return WindowText(layout_.status); }

    // The next message box of the program, owned by its main window, or nothing after the
    // time-out. The shell's own error boxes, which it shows before it reports a failure and
    // which belong to no window, are answered with OK on the way.
    std::optional<Box> WaitForBox(HWND* window = nullptr) {
        std::optional<Box> found;
        WaitUntil([&] {
            for (const HWND box : DialogBoxesOf(program_->ProcessId())) {
                if (GetWindow(box, GW_OWNER) == layout_.main) {
                    found = ReadBox(box);
                    if (window != nullptr) {
                        *window = box;
                    }
                    return true;
                }
                ClickDialogButton(box, IDOK);
            }
            return false;
        });
        return found;
    }
    // Reads the next box and answers it with OK.
    std::optional<Box> AnswerBox() {
        HWND window = nullptr;
        std::optional<Box> box = WaitForBox(&window);
        if (box) {
            ClickDialogButton(window, IDOK);
            EXPECT_TRUE(WaitUntil([&] { return !IsWindow(window); })) << "the box did not close";
        }
        return box;
    }
    // Any message box of the program that shows up within the quiet time.
    std::optional<Box> BoxWithinQuietTime() {
        std::optional<Box> found;
        WaitUntil(
            [&] {
                const auto boxes = DialogBoxesOf(program_->ProcessId());
                if (!boxes.empty()) {
                    found = ReadBox(boxes.front());
                }
                return found.has_value();
            },
            kQuietTime);
        return found;
    }

    std::set<std::wstring> TempNames() const {
        std::set<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(temp_)) {
            names.insert(entry.path().filename().wstring());
        }
        return names;
    }

    ScratchFolder folder_;
    const fs::path executable_ = InstallProgram(folder_.Path());
    const fs::path temp_ = folder_.Path() / L"temp";
    std::optional<Program> program_;
    Layout layout_{};
};

// ---------------------------------------------------------------------------------------------
// Listing

struct LeafCase {
    const wchar_t* caption;
    int category;
};

void PrintTo(const LeafCase& c, std::ostream* out) {
    *out << "category " << c.category;
}

class LeafListingTest : public MessageRoadTest, public ::testing::WithParamInterface<LeafCase> {};

// Every leaf lists the files of its own category and no other, newest first, with the titles,
// and leaves no row selected and the temporary directory as it was.
TEST_P(LeafListingTest, ListsItsCategoryNewestFirst) {
    // Written in an order that is not the order of their dates.
    for (int category = 1; category <= 7; ++category) {
        Put({{category, "20050601120000", kWorm},
             {category, "20050701120000", kVirus},
             {category, "20050615083010", kTrojan}});
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto before = TempNames();

    ClickNode(GetParam().caption);
    const int n = GetParam().category;
    const auto rows = WaitForCaptions({Message{n, "20050701120000", kVirus}.Caption(),
                                       Message{n, "20050615083010", kTrojan}.Caption(),
                                       Message{n, "20050601120000", kWorm}.Caption()});

    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].caption, L"2005年07月01日 12:00:00");
    EXPECT_EQ(Titles(rows), (std::vector<std::wstring>{kVirus.shown, kTrojan.shown, kWorm.shown}));
    EXPECT_EQ(Selection(rows), std::vector<bool>(3, false));
    EXPECT_EQ(TempNames(), before) << "the listing wrote into the temporary directory";
    EXPECT_EQ(StatusText(), L"");
}

INSTANTIATE_TEST_SUITE_P(Leaves, LeafListingTest,
                         ::testing::Values(LeafCase{L"Korvan合订本", 1}, LeafCase{L"新书上市", 2},
                                           LeafCase{L"业界新闻", 3}, LeafCase{L"病毒预警", 4},
                                           LeafCase{L"电子图书", 5}, LeafCase{L"技术类", 6},
                                           LeafCase{L"娱乐类", 7}));

class GroupNodeTest : public MessageRoadTest, public ::testing::WithParamInterface<std::wstring> {};

TEST_P(GroupNodeTest, LeavesTheListAsItWas) {
    const std::vector<Message> virus = {{4, "20050701120000", kVirus},
                                        {4, "20050601120000", kWorm}};
    Put(virus);
    Put({3, "20050801120000", kIndustryNews});
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto listed = List(4, virus);
    ASSERT_EQ(listed.size(), 2u);

    const HTREEITEM group = ClickNode(GetParam());
    ASSERT_TRUE(WaitUntil([&] { return SelectedNode() == group; })) << "the click missed";
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_EQ(Captions(Rows()), Captions(listed));
    EXPECT_EQ(Titles(Rows()), Titles(listed));
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupNodeTest, ::testing::Values(kOfficialGroup, kForumGroup),
                         [](const auto& info) { return info.index == 0 ? "Official" : "Forum"; });

// A click on the leaf already selected lists the folder afresh.
TEST_F(MessageRoadTest, ClickingTheLeafAgainListsTheFolderAfresh) {
    const Message june{4, "20050601120000", kWorm};
    const Message july{4, "20050701120000", kVirus};
    const Message august{4, "20050801120000", kTrojan};
    Put({june, july});
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(List(4, {july, june}).size(), 2u);

    Put(august);
    fs::remove(FileOf(june));
    const auto rows = List(4, {august, july});

    EXPECT_EQ(Captions(rows), (std::vector<std::wstring>{august.Caption(), july.Caption()}));
    EXPECT_EQ(Titles(rows), (std::vector<std::wstring>{kTrojan.shown, kVirus.shown}));
}

// The width in pixels of "A" and of "杜" in the window's font, measured here as the window
// measures them: 宋体, GB2312, a character height of 12 at 96 dpi.
struct FontMeasure {
    int a;
    int c;
};

int ScreenDpi() {
    const ui::WindowDC screen(nullptr);
    return GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

FontMeasure MeasureWindowFont() {
    const ui::WindowDC screen(nullptr);
    const ui::UniqueFont font =
        ui::CreateFontFrom({L"宋体", GB2312_CHARSET, MulDiv(12, ScreenDpi(), 96)});
    const ui::SelectedObject selected(screen.Get(), font.Get());
    SIZE a{};
    SIZE c{};
    GetTextExtentPoint32W(screen.Get(), L"A", 1, &a);
    GetTextExtentPoint32W(screen.Get(), L"杜", 1, &c);
    return {a.cx, c.cx};
}

struct WidthCase {
    const char* name;
    std::vector<Text> titles;
    std::size_t longestTitleBytes;
};

void PrintTo(const WidthCase& c, std::ostream* out) {
    *out << c.name;
}

class ColumnWidthTest : public MessageRoadTest, public ::testing::WithParamInterface<WidthCase> {};

// The date column grows to a × caption bytes + 3 × c for the 23-byte caption; the title column
// to title bytes × c when that is wider than its 50 pixels.
TEST_P(ColumnWidthTest, ColumnsWidenToFitTheLongestTexts) {
    std::vector<Message> messages;
    int day = 10;
    for (const Text& title : GetParam().titles) {
        messages.push_back({5, "200506" + std::to_string(day++) + "120000", title});
    }
    Put(messages);
    ASSERT_NO_FATAL_FAILURE(Start());
    const int dpi = ScreenDpi();
    ASSERT_EQ(ListColumnWidth(layout_.list, 0), MulDiv(100, dpi, 96));
    ASSERT_EQ(ListColumnWidth(layout_.list, 1), MulDiv(50, dpi, 96));

    std::reverse(messages.begin(), messages.end());
    ASSERT_EQ(List(5, messages).size(), messages.size());

    const FontMeasure font = MeasureWindowFont();
    const int dateWidth = font.a * 23 + 3 * font.c;
    EXPECT_GT(dateWidth, MulDiv(100, dpi, 96));
    EXPECT_EQ(ListColumnWidth(layout_.list, 0), dateWidth)
        << "a = " << font.a << ", c = " << font.c;
    EXPECT_EQ(
        ListColumnWidth(layout_.list, 1),
        std::max(MulDiv(50, dpi, 96), static_cast<int>(GetParam().longestTitleBytes) * font.c));
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ColumnWidthTest,
    ::testing::Values(WidthCase{"ShortTitles", {Text{"AB", L"AB"}, Text{"x", L"x"}}, 2},
                      WidthCase{"LongTitle", {kVirus, kLongTitle, kWorm}, 44}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Preview

struct PreviewCase {
    const char* name;
    int row;
};

void PrintTo(const PreviewCase& c, std::ostream* out) {
    *out << c.name;
}

class PreviewTest : public MessageRoadTest, public ::testing::WithParamInterface<PreviewCase> {};

// The page set goes into the program's temporary directory; under Wine no page ever completes
// loading, so it stays there for the test to read.
TEST_P(PreviewTest, WritesThePageSetAndShowsTheLink) {
    const Message withPictures{
        4,
        "20050701120000",
        kVirus,
        "http://www.korvan.example/alerts/1",
        {"\xff\xd8\xff\xe0 first picture"s, "\xff\xd8\xff\xe0 second\0picture"s}};
    const Message withoutPictures{4, "20050601120000", kWorm, "http://www.korvan.example/alerts/2"};
    const Message otherCategory{3, "20050801120000", kIndustryNews, "http://elsewhere.example/"};
    Put({withPictures, withoutPictures, otherCategory});
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(List(4, {withPictures, withoutPictures}).size(), 2u);
    const Message& shown = GetParam().row == 0 ? withPictures : withoutPictures;
    const std::wstring status = kLinkLabel + base::win32::Widen(shown.link);

    ClickRow(GetParam().row);
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == status; }))
        << "status line: " << Utf8(StatusText());

    EXPECT_EQ(ReadBytes(temp_ / L"krvmsg.htm"), shown.Page());
    EXPECT_EQ(ReadBytes(temp_ / L"msgbg.gif").substr(0, 4), "GIF8");
    std::set<std::wstring> expected = {L"krvmsg.htm", L"msgbg.gif"};
    for (std::size_t n = 1; n <= shown.pictures.size(); ++n) {
        const std::wstring name = L"msgpic" + std::to_wstring(n) + L".jpg";
        expected.insert(name);
        EXPECT_EQ(ReadBytes(temp_ / name), shown.pictures[n - 1]) << "picture " << n;
    }
    EXPECT_EQ(TempNames(), expected);

    ASSERT_EQ(List(3, {otherCategory}).size(), 1u);
    EXPECT_EQ(StatusText(), status) << "listing another category changed the status line";
    EXPECT_EQ(ReadBytes(temp_ / L"krvmsg.htm"), shown.Page())
        << "the listing replaced the page file";
}

INSTANTIATE_TEST_SUITE_P(Messages, PreviewTest,
                         ::testing::Values(PreviewCase{"TwoPictures", 0},
                                           PreviewCase{"NoPictures", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// View

enum class ViewStep {
    // Category 4 listed and its row chosen with the keyboard: no preview so far.
    KeyboardSelectionBeforePreview,
    // The category-4 message previewed, then category 3 listed: nothing selected.
    NoSelectionAfterPreview,
    // The category-4 message previewed and still selected.
    SelectedAfterPreview,
    // The category-4 message previewed, then category 3 listed and its row chosen with the
    // keyboard: the listing read a message with another link.
    KeyboardSelectionAfterListing,
};

struct ViewCase {
    const char* name;
    ViewStep step;
    bool opensPreviewedLink;
};

void PrintTo(const ViewCase& c, std::ostream* out) {
    *out << c.name;
}

class ViewTest : public MessageRoadTest, public ::testing::WithParamInterface<ViewCase> {};

// The category-4 link names a file that does not exist, so that opening it shows the "not found"
// box; the category-3 link names a file of a type nothing opens, which would show another box.
TEST_P(ViewTest, OpensThePreviewedLinkOnlyWithASelection) {
    WriteBytes(folder_.Path() / L"note.krvunassociated", "x");
    const Message missing{4, "20050701120000", kVirus, LinkTo(L"missing.htm")};
    const Message unassociated{3, "20050801120000", kIndustryNews, LinkTo(L"note.krvunassociated")};
    Put({missing, unassociated});
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(List(4, {missing}).size(), 1u);

    switch (GetParam().step) {
        case ViewStep::KeyboardSelectionBeforePreview:
            ASSERT_NO_FATAL_FAILURE(SelectFirstRowWithKeyboard());
            break;
        case ViewStep::NoSelectionAfterPreview:
            ClickRow(0);
            ASSERT_TRUE(WaitUntil([&] { return StatusText().starts_with(kLinkLabel); }));
            ASSERT_EQ(List(3, {unassociated}).size(), 1u);
            break;
        case ViewStep::SelectedAfterPreview:
            ClickRow(0);
            ASSERT_TRUE(WaitUntil([&] { return StatusText().starts_with(kLinkLabel); }));
            break;
        case ViewStep::KeyboardSelectionAfterListing:
            ClickRow(0);
            ASSERT_TRUE(WaitUntil([&] { return StatusText().starts_with(kLinkLabel); }));
            ASSERT_EQ(List(3, {unassociated}).size(), 1u);
            ASSERT_NO_FATAL_FAILURE(SelectFirstRowWithKeyboard());
            break;
    }
    EXPECT_EQ(StatusText(), GetParam().step == ViewStep::KeyboardSelectionBeforePreview
                                ? L""
                                : kLinkLabel + base::win32::Widen(missing.link));
    PressButton(kViewButton);

    if (GetParam().opensPreviewedLink) {
        const auto box = AnswerBox();
        ASSERT_TRUE(box.has_value()) << "View showed no box";
        EXPECT_EQ(box->text, kFileNotFound) << *box;
        EXPECT_EQ(box->caption, kInformation);
        EXPECT_TRUE(box->ok);
        EXPECT_FALSE(box->cancel);
    }
    const auto box = BoxWithinQuietTime();
    EXPECT_FALSE(box.has_value()) << *box;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ViewTest,
    ::testing::Values(
        ViewCase{"KeyboardSelectionBeforePreview", ViewStep::KeyboardSelectionBeforePreview, false},
        ViewCase{"NoSelectionAfterPreview", ViewStep::NoSelectionAfterPreview, false},
        ViewCase{"SelectedAfterPreview", ViewStep::SelectedAfterPreview, true},
        ViewCase{"KeyboardSelectionAfterListing", ViewStep::KeyboardSelectionAfterListing, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Delete selected

// Four messages of category 4, newest first, and one of category 3 that no command touches.
const std::vector<Message> kFour = {{4, "20050901120000", kPatch},
                                    {4, "20050801120000", kTrojan},
                                    {4, "20050701120000", kVirus},
                                    {4, "20050601120000", kWorm}};
const Message kBystander{3, "20050801120000", kIndustryNews};

enum class Blocked { ReadOnly, HeldOpen };

struct DeleteSelectedCase {
    const char* name;
    std::vector<int> select;   // the first clicked, the others Ctrl+clicked
    std::vector<int> blocked;  // rows whose file cannot be deleted
    Blocked how;
    std::optional<std::wstring> box;
    std::vector<int> remaining;  // rows of kFour still listed, with their selection
    std::vector<bool> remainingSelected;
};

void PrintTo(const DeleteSelectedCase& c, std::ostream* out) {
    *out << c.name;
}

// A file held open without sharing by this process, which the program can neither read nor
// delete.
base::win32::UniqueFileHandle HoldOpen(const fs::path& path) {
    return base::win32::UniqueFileHandle(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

class DeleteSelectedTest : public MessageRoadTest,
                           public ::testing::WithParamInterface<DeleteSelectedCase> {};

TEST_P(DeleteSelectedTest, DeletesTheSelectedFilesThatCanGo) {
    const DeleteSelectedCase& c = GetParam();
    Put(kFour);
    Put(kBystander);
    std::vector<base::win32::UniqueFileHandle> held;
    for (const int row : c.blocked) {
        if (c.how == Blocked::ReadOnly) {
            ASSERT_TRUE(SetFileAttributesW(FileOf(kFour[row]).c_str(), FILE_ATTRIBUTE_READONLY));
        } else {
            held.push_back(HoldOpen(FileOf(kFour[row])));
            ASSERT_TRUE(held.back());
        }
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(List(4, kFour).size(), 4u);
    for (std::size_t i = 0; i < c.select.size(); ++i) {
        if (i == 0) {
            ClickRow(c.select[i]);
        } else {
            CtrlClickRow(c.select[i]);
        }
    }

    PressButton(kDeleteButton);

    if (c.box) {
        const auto box = AnswerBox();
        ASSERT_TRUE(box.has_value()) << "no box";
        EXPECT_EQ(box->text, *c.box) << *box;
        EXPECT_EQ(box->caption, kInformation);
        EXPECT_TRUE(box->ok);
        EXPECT_FALSE(box->cancel);
    }
    std::vector<std::wstring> captions;
    for (const int row : c.remaining) {
        captions.push_back(kFour[row].Caption());
    }
    const auto rows = WaitForCaptions(captions);
    EXPECT_EQ(Captions(rows), captions);
    EXPECT_EQ(Selection(rows), c.remainingSelected);
    const auto extra = BoxWithinQuietTime();
    EXPECT_FALSE(extra.has_value()) << "a further " << *extra;
    for (int row = 0; row < 4; ++row) {
        const bool selected = std::ranges::count(c.select, row) != 0;
        const bool blocked = std::ranges::count(c.blocked, row) != 0;
        EXPECT_EQ(fs::exists(FileOf(kFour[row])), !selected || blocked) << "row " << row;
    }
    EXPECT_TRUE(fs::exists(FileOf(kBystander)));
}

INSTANTIATE_TEST_SUITE_P(
    Selections, DeleteSelectedTest,
    ::testing::Values(
        DeleteSelectedCase{"NothingSelected",
                           {},
                           {},
                           Blocked::ReadOnly,
                           kChooseToDelete,
                           {0, 1, 2, 3},
                           {false, false, false, false}},
        DeleteSelectedCase{
            "One", {1}, {}, Blocked::ReadOnly, std::nullopt, {0, 2, 3}, {false, false, false}},
        DeleteSelectedCase{
            "SeveralWithCtrl", {0, 2, 3}, {}, Blocked::ReadOnly, std::nullopt, {1}, {false}},
        DeleteSelectedCase{"ReadOnlyAmongThem",
                           {0, 1, 3},
                           {1},
                           Blocked::ReadOnly,
                           kSomeNotDeleted,
                           {1, 2},
                           {true, false}},
        DeleteSelectedCase{"HeldOpenAmongThem",
                           {0, 2},
                           {2},
                           Blocked::HeldOpen,
                           kSomeNotDeleted,
                           {1, 2, 3},
                           {false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Delete all

enum class Answer { Ok, CancelButton, Escape };

struct DeleteAllCase {
    const char* name;
    bool listFirst;
    Answer answer;
    std::vector<int> readOnly;
    std::vector<int> remaining;  // rows of kFour still listed; all selected when read-only
    std::vector<int> onDisk;     // rows of kFour whose file stays
};

void PrintTo(const DeleteAllCase& c, std::ostream* out) {
    *out << c.name;
}

class DeleteAllTest : public MessageRoadTest,
                      public ::testing::WithParamInterface<DeleteAllCase> {};

TEST_P(DeleteAllTest, AsksAndDeletesEveryListedFileOnOk) {
    const DeleteAllCase& c = GetParam();
    Put(kFour);
    Put(kBystander);
    for (const int row : c.readOnly) {
        ASSERT_TRUE(SetFileAttributesW(FileOf(kFour[row]).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    if (c.listFirst) {
        ASSERT_EQ(List(4, kFour).size(), 4u);
    }

    PressButton(kDeleteAllButton);
    HWND window = nullptr;
    const auto question = WaitForBox(&window);
    ASSERT_TRUE(question.has_value()) << "Delete all asked nothing";
    EXPECT_EQ(question->text, kConfirmDeleteAll) << *question;
    EXPECT_EQ(question->caption, kQuestion);
    EXPECT_TRUE(question->ok);
    EXPECT_TRUE(question->cancel);
    switch (c.answer) {
        case Answer::Ok:
            ClickDialogButton(window, IDOK);
            break;
        case Answer::CancelButton:
            ClickDialogButton(window, IDCANCEL);
            break;
        case Answer::Escape:
            PressEscapeIn(window);
            break;
    }
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(window); })) << "the question stayed open";

    if (!c.readOnly.empty()) {
        const auto box = AnswerBox();
        ASSERT_TRUE(box.has_value()) << "no box for the files left";
        EXPECT_EQ(box->text, kSomeNotDeleted) << *box;
        EXPECT_EQ(box->caption, kInformation);
    }
    std::vector<std::wstring> captions;
    for (const int row : c.remaining) {
        captions.push_back(kFour[row].Caption());
    }
    const auto rows = WaitForCaptions(captions);
    EXPECT_EQ(Captions(rows), captions);
    EXPECT_EQ(Selection(rows), std::vector<bool>(rows.size(), !c.readOnly.empty()));
    const auto extra = BoxWithinQuietTime();
    EXPECT_FALSE(extra.has_value()) << "a further " << *extra;
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(fs::exists(FileOf(kFour[row])), std::ranges::count(c.onDisk, row) != 0)
            << "row " << row;
    }
    EXPECT_TRUE(fs::exists(FileOf(kBystander)));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeleteAllTest,
    ::testing::Values(
        DeleteAllCase{"Cancel", true, Answer::CancelButton, {}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        DeleteAllCase{"Escape", true, Answer::Escape, {}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        DeleteAllCase{"Ok", true, Answer::Ok, {}, {}, {}},
        DeleteAllCase{"OkOnAnEmptyList", false, Answer::Ok, {}, {}, {0, 1, 2, 3}},
        DeleteAllCase{"OkWithAReadOnlyFile", true, Answer::Ok, {2}, {2}, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Damaged and unreadable message files

enum class Damage { PageBeyondTheEnd, HeldOpen };

struct DamageCase {
    const char* name;
    Damage damage;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedMessageTest : public MessageRoadTest,
                           public ::testing::WithParamInterface<DamageCase> {};

// The middle message by date cannot be read: it is listed with an empty title among the others,
// its preview reports the reader's error, and Delete removes it when the file can go.
TEST_P(DamagedMessageTest, IsListedWithAnEmptyTitleAndReportsItsErrorWhenPreviewed) {
    const Message newer{4, "20050801120000", kTrojan};
    const Message damaged{4, "20050701120000", kVirus};
    const Message older{4, "20050601120000", kWorm};
    Put({newer, older});
    base::win32::UniqueFileHandle held;
    const std::string packed = krv::PackMessage({damaged.link, damaged.Page(), {}});
    if (GetParam().damage == Damage::PageBeyondTheEnd) {
        // Cut inside the page: its length field promises more than the file holds.
        WriteBytes(FileOf(damaged), packed.substr(0, 8 + damaged.link.size() + 10));
    } else {
        WriteBytes(FileOf(damaged), packed);
        held = HoldOpen(FileOf(damaged));
        ASSERT_TRUE(held);
    }
    ASSERT_NO_FATAL_FAILURE(Start());

    const auto rows = List(4, {newer, damaged, older});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Titles(rows), (std::vector<std::wstring>{kTrojan.shown, L"", kWorm.shown}));
    const auto listingBox = BoxWithinQuietTime();
    ASSERT_FALSE(listingBox.has_value()) << "the listing showed a " << *listingBox;

    ClickRow(1);
    const auto error = AnswerBox();
    ASSERT_TRUE(error.has_value()) << "the preview reported nothing";
    EXPECT_EQ(error->caption, kTitle) << *error;
    EXPECT_TRUE(error->ok);
    EXPECT_FALSE(error->cancel);
    if (GetParam().damage == Damage::PageBeyondTheEnd) {
        EXPECT_EQ(error->text, L"Stream read error");
    } else {
        EXPECT_TRUE(error->text.starts_with(L"Cannot open file \"")) << *error;
        EXPECT_NE(error->text.find(L"history\\4=xyz20050701120000.msg\""), std::wstring::npos)
            << *error;
    }

    PressButton(kDeleteButton);
    if (GetParam().damage == Damage::PageBeyondTheEnd) {
        EXPECT_EQ(Captions(WaitForCaptions({newer.Caption(), older.Caption()})),
                  (std::vector<std::wstring>{newer.Caption(), older.Caption()}));
        EXPECT_FALSE(fs::exists(FileOf(damaged)));
    } else {
        const auto box = AnswerBox();
        ASSERT_TRUE(box.has_value()) << "no box for the file in use";
        EXPECT_EQ(box->text, kSomeNotDeleted) << *box;
        EXPECT_EQ(Selection(Rows()), (std::vector<bool>{false, true, false}));
        EXPECT_TRUE(fs::exists(FileOf(damaged)));
    }
    const auto extra = BoxWithinQuietTime();
    EXPECT_FALSE(extra.has_value()) << "a further " << *extra;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedMessageTest,
                         ::testing::Values(DamageCase{"PageBeyondTheEnd", Damage::PageBeyondTheEnd},
                                           DamageCase{"HeldOpen", Damage::HeldOpen}),
                         [](const auto& info) { return std::string(info.param.name); });

::testing::AssertionResult HasBounds(HWND window, const ui::Bounds& expected) {
    const RECT r = BoundsInParent(window);
    const ui::Bounds found{r.left, r.top, r.right - r.left, r.bottom - r.top};
    if (found == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "bounds are (" << found.left << ", " << found.top << ", " << found.width << ", "
           << found.height << "), expected (" << expected.left << ", " << expected.top << ", "
           << expected.width << ", " << expected.height << ")";
}

int TreeRowHeight(HWND tree) {
    return static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
}

// The program moved to monitors of other DPIs by WM_DPICHANGED from outside, as the system
// moves it: whatever DPI it started at, it is laid out at each new one as the design asks, and
// the listed messages, their selection, the widened columns and the preview's link stay.
class DpiChangeTest : public MessageRoadTest {
  protected:
    // The window keeps its place and frame; its client area becomes the design's at dpi.
    void MoveToDpi(const DpiFigures& figures) {
        RECT window{};
        RECT inside{};
        GetWindowRect(layout_.main, &window);
        GetClientRect(layout_.main, &inside);
        const RECT suggested{
            window.left, window.top,
            window.left + figures.client.cx + (window.right - window.left) - inside.right,
            window.top + figures.client.cy + (window.bottom - window.top) - inside.bottom};
        SendDpiChanged(layout_.main, figures.dpi, suggested);
    }

    void ExpectLaidOutAt(const DpiFigures& expected) {
        SCOPED_TRACE("at " + std::to_string(expected.dpi) + " dpi");
        RECT client{};
        GetClientRect(layout_.main, &client);
        EXPECT_EQ(client.right, expected.client.cx);
        EXPECT_EQ(client.bottom, expected.client.cy);
        EXPECT_TRUE(HasBounds(layout_.status, expected.status));
        EXPECT_TRUE(HasBounds(layout_.tree, expected.tree));
        EXPECT_TRUE(HasBounds(layout_.client, expected.clientPanel));
        EXPECT_TRUE(HasBounds(layout_.list, expected.list));
        EXPECT_TRUE(HasBounds(layout_.toolBar, expected.toolBar));
        EXPECT_TRUE(HasBounds(layout_.bottom, expected.bottom));
        EXPECT_TRUE(HasBounds(layout_.browser, expected.browser));

        EXPECT_EQ(SendMessageW(layout_.tree, TVM_GETINDENT, 0, 0), expected.treeIndent);
        EXPECT_GE(TreeRowHeight(layout_.tree), expected.treeImageSize);

        ASSERT_EQ(SendMessageW(layout_.toolBar, TB_BUTTONCOUNT, 0, 0),
                  static_cast<LRESULT>(expected.buttons.size()));
        for (std::size_t index = 0; index < expected.buttons.size(); ++index) {
            RECT button = ToolButtonScreenRect(layout_.toolBar, static_cast<int>(index));
            MapWindowPoints(HWND_DESKTOP, layout_.toolBar, reinterpret_cast<POINT*>(&button), 2);
            EXPECT_EQ(button.left, expected.buttons[index].first) << "button " << index;
            EXPECT_EQ(button.right - button.left, expected.buttons[index].second)
                << "button " << index;
            EXPECT_EQ(button.bottom - button.top, expected.buttonHeight) << "button " << index;
        }

        ui::UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
        ASSERT_EQ(GetWindowRgn(layout_.browser, region.Get()), SIMPLEREGION);
        RECT clip{};
        GetRgnBox(region.Get(), &clip);
        EXPECT_TRUE(EqualRect(&clip, &expected.clip))
            << clip.left << ", " << clip.top << ", " << clip.right << ", " << clip.bottom;
    }
};

TEST_F(DpiChangeTest, LaysOutAtEachNewDpiAndKeepsTheListAndThePreview) {
    const std::vector<Message> newestFirst{{4, "20050801120000", kLongTitle},
                                           {4, "20050701120000", kWorm},
                                           {4, "20050601120000", kVirus}};
    Put(newestFirst);
    ASSERT_NO_FATAL_FAILURE(Start());
    const int startDpi = ScreenDpi();
    const int startRowHeight = TreeRowHeight(layout_.tree);
    ASSERT_EQ(List(4, newestFirst).size(), newestFirst.size());
    ClickRow(0);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(layout_.status) != L""; }));
    CtrlClickRow(2);
    const std::vector<RemoteListRow> rows = Rows();
    const std::wstring status = WindowText(layout_.status);
    const int dateWidth = ListColumnWidth(layout_.list, 0);
    const int titleWidth = ListColumnWidth(layout_.list, 1);

    MoveToDpi(k144);
    ExpectLaidOutAt(k144);
    EXPECT_EQ(ListColumnWidth(layout_.list, 0), MulDiv(dateWidth, 144, startDpi));
    EXPECT_EQ(ListColumnWidth(layout_.list, 1), MulDiv(titleWidth, 144, startDpi));
    const int rowHeight144 = TreeRowHeight(layout_.tree);

    MoveToDpi(k96);
    ExpectLaidOutAt(k96);
    EXPECT_EQ(ListColumnWidth(layout_.list, 0), MulDiv(MulDiv(dateWidth, 144, startDpi), 96, 144));
    EXPECT_EQ(ListColumnWidth(layout_.list, 1), MulDiv(MulDiv(titleWidth, 144, startDpi), 96, 144));
    EXPECT_LT(TreeRowHeight(layout_.tree), rowHeight144);
    if (startDpi == 96) {
        EXPECT_EQ(TreeRowHeight(layout_.tree), startRowHeight);
    }

    const std::vector<RemoteListRow> after = Rows();
    EXPECT_EQ(Captions(after), Captions(rows));
    EXPECT_EQ(Titles(after), Titles(rows));
    EXPECT_EQ(Selection(after), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(WindowText(layout_.status), status);
}

// ---------------------------------------------------------------------------------------------
// The keyboard

class KeyboardTest : public MessageRoadTest {
  protected:
    // The category number of the selected node, or 0 for a group or no selection.
    LPARAM SelectedCategory() const {
        const HTREEITEM selected = SelectedNode();
        for (const RemoteTreeNode& node : ReadTree(layout_.tree)) {
            if (node.item == selected && !node.hasChildren) {
                return node.data;
            }
        }
        return 0;
    }

    ::testing::AssertionResult FocusReaches(HWND window, const char* name) const {
        if (WaitUntil([&] { return FocusedWindow() == window; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the focus did not reach the " << name;
    }
};

// Arrow keys only move the selection, in the tree as in the list; Enter lists the selected leaf
// and previews the first selected row, as a click does.
TEST_F(KeyboardTest, EnterListsTheLeafAndPreviewsTheRowThatTheArrowKeysSelected) {
    const Message news{3, "20050801120000", kIndustryNews};
    const Message july{4, "20050701120000", kVirus, LinkTo(L"july.htm")};
    const Message june{4, "20050601120000", kWorm, LinkTo(L"june.htm")};
    Put({news, july, june});
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(List(3, {news}).size(), 1u);
    ASSERT_TRUE(FocusReaches(layout_.tree, "tree"));
    const auto before = TempNames();

    PressKey(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return SelectedCategory() == 4; })) << "Down selected no leaf";
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_EQ(Captions(Rows()), std::vector<std::wstring>{news.Caption()});

    PressKey(VK_RETURN);
    const std::vector<std::wstring> four{july.Caption(), june.Caption()};
    EXPECT_EQ(Captions(WaitForCaptions(four)), four);
    EXPECT_EQ(Selection(Rows()), std::vector<bool>(2, false));

    PressKey(VK_TAB);
    ASSERT_TRUE(FocusReaches(layout_.list, "list"));
    PressKey(VK_HOME);
    ASSERT_TRUE(WaitUntil([&] { return IsListRowSelected(layout_.list, 0); }));
    PressKey(VK_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return Selection(Rows()) == std::vector<bool>{false, true}; }));
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_EQ(StatusText(), L"");
    EXPECT_EQ(TempNames(), before) << "a key other than Enter previewed";

    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] {
        return StatusText() == kLinkLabel + base::win32::Widen(june.link);
    })) << Utf8(StatusText());
    EXPECT_EQ(FocusedWindow(), layout_.list);
}

struct AltCase {
    const char* name;
    WORD letter;
    bool previewFirst;
    std::wstring text;
    std::wstring caption;
    bool cancel;
};

void PrintTo(const AltCase& c, std::ostream* out) {
    *out << c.name;
}

class AltKeyTest : public KeyboardTest, public ::testing::WithParamInterface<AltCase> {};

// Alt with the letter after a button caption's "&" presses that button: View opens the previewed
// link (a missing file here), Delete without a selection asks for one, Delete All asks first.
TEST_P(AltKeyTest, PressesItsToolButton) {
    const Message message{4, "20050701120000", kVirus, LinkTo(L"missing.htm")};
    Put(message);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(List(4, {message}).size(), 1u);
    if (GetParam().previewFirst) {
        ClickRow(0);
        ASSERT_TRUE(WaitUntil([&] { return StatusText().starts_with(kLinkLabel); }));
    }

    PressKey(GetParam().letter, {VK_MENU});
    HWND window = nullptr;
    const auto box = WaitForBox(&window);
    ASSERT_TRUE(box.has_value()) << "Alt+" << static_cast<char>(GetParam().letter)
                                 << " showed no box";
    EXPECT_EQ(box->text, GetParam().text) << *box;
    EXPECT_EQ(box->caption, GetParam().caption) << *box;
    EXPECT_EQ(box->cancel, GetParam().cancel) << *box;
    ClickDialogButton(window, GetParam().cancel ? IDCANCEL : IDOK);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(window); })) << "the box did not close";

    const auto next = BoxWithinQuietTime();
    EXPECT_FALSE(next.has_value()) << *next;
    EXPECT_TRUE(fs::exists(FileOf(message)));
    EXPECT_EQ(Rows().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AltKeyTest,
    ::testing::Values(AltCase{"View", 'V', true, kFileNotFound, kInformation, false},
                      AltCase{"Delete", 'D', false, kChooseToDelete, kInformation, false},
                      AltCase{"DeleteAllCancelled", 'A', false, kConfirmDeleteAll, kQuestion,
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

// Tab goes round the tree, the list and the tool bar, Shift+Tab the other way; in the tool bar
// the arrow keys choose a button and Enter presses it.
TEST_F(KeyboardTest, TabGoesRoundTheTreeTheListAndTheToolBar) {
    const Message message{4, "20050701120000", kVirus};
    Put(message);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(List(4, {message}).size(), 1u);
    ASSERT_TRUE(FocusReaches(layout_.tree, "tree"));

    PressKey(VK_TAB);
    ASSERT_TRUE(FocusReaches(layout_.list, "list"));
    PressKey(VK_TAB);
    ASSERT_TRUE(FocusReaches(layout_.toolBar, "tool bar"));
    PressKey(VK_TAB);
    ASSERT_TRUE(FocusReaches(layout_.tree, "tree, round again"));
    PressKey(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(FocusReaches(layout_.toolBar, "tool bar, backwards"));

    // View is hot at first; Right passes the separator to Delete, which asks for a selection.
    PressKey(VK_RIGHT);
    PressKey(VK_RETURN);
    const auto box = AnswerBox();
    ASSERT_TRUE(box.has_value()) << "Enter in the tool bar pressed no button";
    EXPECT_EQ(box->text, kChooseToDelete) << *box;
    EXPECT_TRUE(fs::exists(FileOf(message)));
}

struct MouseRoute {
    std::string name;
    // Where the mouse goes: a tool button's caption, or null for the tree, off the bar.
    std::vector<const wchar_t*> places;
};

void PrintTo(const MouseRoute& route, std::ostream* os) {
    *os << route.name;
}

class ToolBarMouseTest : public KeyboardTest, public ::testing::WithParamInterface<MouseRoute> {};

// In the tool bar Enter presses the button that the arrow keys chose wherever the mouse has been
// since.
TEST_P(ToolBarMouseTest, EnterPressesTheKeyboardsChoice) {
    const Message message{4, "20050701120000", kVirus};
    Put(message);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(List(4, {message}).size(), 1u);
    PressKey(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(FocusReaches(layout_.toolBar, "tool bar"));
    PressKey(VK_RIGHT);

    for (const wchar_t* place : GetParam().places) {
        RECT rect{};
        if (place == nullptr) {
            GetWindowRect(layout_.tree, &rect);
        } else {
            const int button = FindToolButton(layout_.toolBar, place);
            ASSERT_GE(button, 0);
            rect = ToolButtonScreenRect(layout_.toolBar, button);
        }
        MoveCursorTo(Centre(rect));
    }
    // Input comes in order: the mouse has moved before Enter arrives.
    PressKey(VK_RETURN);

    const auto box = AnswerBox();
    ASSERT_TRUE(box.has_value()) << "Enter in the tool bar pressed no button";
    EXPECT_EQ(box->text, kChooseToDelete) << *box;
    EXPECT_TRUE(fs::exists(FileOf(message)));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ToolBarMouseTest,
    ::testing::Values(MouseRoute{"RestingOnAnotherButton", {kViewButton.c_str()}},
                      MouseRoute{"GoneOffTheBar", {kViewButton.c_str(), nullptr}}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Find

class FindTest : public KeyboardTest {
  protected:
    // Four messages of category 4, listed newest first as rows 0 to 3; "mydoom" is in rows 1
    // and 3, whatever the case.
    const std::vector<Message> listed_{
        {4, "20050904120000", {Gbk("Sasser蠕虫"), L"Sasser蠕虫"}, "http://sasser.example/"},
        {4, "20050903120000", {Gbk("MyDoom病毒"), L"MyDoom病毒"}, "http://mydoom.example/"},
        {4, "20050902120000", kPatch, "http://patch.example/"},
        {4, "20050901120000", {Gbk("mydoom变种"), L"mydoom变种"}, "http://variant.example/"}};

    void StartListed() {
        Put(listed_);
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_EQ(List(4, listed_).size(), listed_.size());
    }

    // The program's Find dialog: owned by the main window, with the text box that a message box
    // lacks; null when there is none.
    HWND FindDialog() const {
        for (const HWND dialog : DialogBoxesOf(program_->ProcessId())) {
            if (GetWindow(dialog, GW_OWNER) == layout_.main && HasDialogItem(dialog, edt1)) {
                return dialog;
            }
        }
        return nullptr;
    }
    // The Find dialog once it has the keyboard focus in its text box, or null.
    HWND AwaitFindDialog() const {
        HWND dialog = nullptr;
        const bool focused = WaitUntil([&] {
            dialog = FindDialog();
            return dialog != nullptr && FocusedWindow() == GetDlgItem(dialog, edt1);
        });
        return focused ? dialog : nullptr;
    }

    // Types lower-case ASCII letters.
    static void Type(std::string_view letters) {
        for (const char letter : letters) {
            PressKey(static_cast<WORD>(letter - 'a' + 'A'));
        }
    }

    // The row selected alone and previewed, as a click on it does.
    ::testing::AssertionResult Found(int row) const {
        std::vector<bool> alone(listed_.size(), false);
        alone[static_cast<std::size_t>(row)] = true;
        const std::wstring status = kLinkLabel + base::win32::Widen(listed_[row].link);
        if (WaitUntil([&] { return Selection(Rows()) == alone && StatusText() == status; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "row " << row << " was not found; the status line " << Utf8(StatusText());
    }
};

// Ctrl+F opens the system's Find dialog; the text typed there is found in the titles from the row
// after the focused one on, round the list; Esc closes the dialog, and F3 and Shift+F3 find the
// text again, down and up.
TEST_F(FindTest, CtrlFFindsTheTypedTextAndF3FindsItAgain) {
    ASSERT_NO_FATAL_FAILURE(StartListed());
    ClickRow(0);
    ASSERT_TRUE(Found(0));

    PressKey('F', {VK_CONTROL});
    const HWND dialog = AwaitFindDialog();
    ASSERT_NE(dialog, nullptr) << "Ctrl+F opened no Find dialog";
    Type("mydoom");
    PressKey(VK_RETURN);
    EXPECT_TRUE(Found(1));
    PressKey(VK_RETURN);
    EXPECT_TRUE(Found(3));
    EXPECT_EQ(FindDialog(), dialog) << "Find Next closed the dialog";

    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << "Esc left the dialog open";
    ASSERT_TRUE(FocusReaches(layout_.list, "list"));
    PressKey(VK_F3);
    EXPECT_TRUE(Found(1)) << "F3 did not go round past the last row";
    PressKey(VK_F3, {VK_SHIFT});
    EXPECT_TRUE(Found(3)) << "Shift+F3 did not go round past the first row";
    const auto box = BoxWithinQuietTime();
    EXPECT_FALSE(box.has_value()) << *box;
}

// F3 before any text opens the dialog; its Find Next button with a text that no title holds
// brings an information box naming the text, and the list stays as it was.
TEST_F(FindTest, FindNextSaysWhenNoTitleHoldsTheText) {
    ASSERT_NO_FATAL_FAILURE(StartListed());
    ClickRow(2);
    ASSERT_TRUE(Found(2));

    PressKey(VK_F3);
    const HWND dialog = AwaitFindDialog();
    ASSERT_NE(dialog, nullptr) << "F3 before any text opened no Find dialog";
    Type("blaster");
    RECT findNext{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &findNext);
    ClickAt(Centre(findNext));

    HWND box = nullptr;
    WaitUntil([&] {
        for (const HWND found : DialogBoxesOf(program_->ProcessId())) {
            if (found != dialog && GetWindow(found, GW_OWNER) == layout_.main) {
                box = found;
                return true;
            }
        }
        return false;
    });
    ASSERT_NE(box, nullptr) << "no box said that nothing was found";
    const Box shown = ReadBox(box);
    EXPECT_EQ(shown.text, L"找不到“blaster”") << shown;
    EXPECT_EQ(shown.caption, kInformation) << shown;
    EXPECT_TRUE(shown.ok) << shown;
    EXPECT_FALSE(shown.cancel) << shown;
    ClickDialogButton(box, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "the box did not close";
    EXPECT_TRUE(Found(2)) << "the list changed";
}

}  // namespace
}  // namespace krv::test::e2e
