#include "ui/ListView.h"

#include "UiTestSupport.h"
#include "tests/support/Input.h"
#include "tests/support/MessageLoop.h"
#include "ui/Application.h"
#include "ui/Error.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

namespace {

// A shown form with one list that fills it: two columns, and one item per caption whose data
// is "file-" and the caption.
class ListViewFixture {
  public:
    explicit ListViewFixture(const std::vector<std::wstring>& captions) {
        form_ = std::make_unique<krv::test::HostForm>([this](krv::test::HostForm& host) {
            list.SetAlign(ui::Align::Client);
            list.Create(host);
        });
        form_->SetClientSize(400, 300);
        form_->Create();
        list.AddColumn(L"Date", 100);
        list.AddColumn(L"Title", 50);
        for (const std::wstring& caption : captions) {
            const int item =
                list.AddItem(caption, "file-" + std::string(caption.begin(), caption.end()));
            list.SetSubItemText(item, 1, L"title " + caption);
        }
        form_->Show();
        krv::test::BringToFront(form_->Handle());
    }

    std::vector<std::wstring> Captions() const {
        std::vector<std::wstring> captions;
        for (int item = 0; item < list.ItemCount(); ++item) {
            captions.push_back(list.Caption(item));
        }
        return captions;
    }

    // Each item's data must still be the one made for its caption.
    void ExpectDataFollowsCaptions() const {
        for (int item = 0; item < list.ItemCount(); ++item) {
            const std::wstring caption = list.Caption(item);
            const std::string* data = list.ItemData<std::string>(item);
            ASSERT_NE(data, nullptr) << item;
            EXPECT_EQ(*data, "file-" + std::string(caption.begin(), caption.end()));
            EXPECT_EQ(list.SubItemText(item, 1), L"title " + caption);
        }
    }

    ui::Application application;
    ui::ListView list;

  private:
    std::unique_ptr<krv::test::HostForm> form_;
};

// Notes the flag of every WM_SETREDRAW that reaches a list.
LRESULT CALLBACK RecordRedraw(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR redraws) {
    if (message == WM_SETREDRAW) {
        reinterpret_cast<std::vector<bool>*>(redraws)->push_back(wParam != 0);
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

TEST(ListView, DrawingResumesOnceWhenNestedUpdatesAreLeftByAnError) {
    ListViewFixture fixture({L"a"});
    std::vector<bool> redraws;
    ASSERT_TRUE(::SetWindowSubclass(fixture.list.Handle(), &RecordRedraw, 1,
                                    reinterpret_cast<DWORD_PTR>(&redraws)));
    try {
        const ui::ListView::UpdateScope outer(fixture.list);
        const ui::ListView::UpdateScope inner(fixture.list);
        fixture.list.AddItem(L"b");
        throw ui::Error("the listing failed");
    } catch (const ui::Error&) {
    }
    ::RemoveWindowSubclass(fixture.list.Handle(), &RecordRedraw, 1);

    EXPECT_EQ(redraws, (std::vector<bool>{false, true}));
    EXPECT_EQ(fixture.Captions(), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(ListView, RemoveItemsAsksEachIndexOnceBeforeAnyRemoval) {
    ListViewFixture fixture({L"a", L"b", L"c", L"d", L"e"});
    fixture.list.SetSelected(3, true);
    std::vector<int> asked;

    fixture.list.RemoveItems([&](int item) {
        asked.push_back(item);
        return item == 1 || item == 3;
    });

    EXPECT_EQ(asked, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(fixture.Captions(), (std::vector<std::wstring>{L"a", L"c", L"e"}));
    fixture.ExpectDataFollowsCaptions();
}

// Descending by the data each item carries.
int Descending(const std::any& first, const std::any& second) {
    return std::any_cast<const std::string&>(second).compare(
        std::any_cast<const std::string&>(first));
}

TEST(ListView, SortPlacesItemsByTheCallbackAndDataStaysWithItsItem) {
    ListViewFixture fixture({L"2005-06", L"2005-07", L"1999-01", L"2010-12", L"2005-06"});
    int calls = 0;
    fixture.list.Sort([&](const std::any& first, const std::any& second) {
        ++calls;
        return Descending(first, second);
    });

    EXPECT_EQ(fixture.Captions(), (std::vector<std::wstring>{L"2010-12", L"2005-07", L"2005-06",
                                                             L"2005-06", L"1999-01"}));
    fixture.ExpectDataFollowsCaptions();
    EXPECT_GT(calls, 0);
}

TEST(ListView, SortWithAnInconsistentCallbackKeepsEveryItem) {
    ListViewFixture fixture({L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"});
    fixture.list.Sort([](const std::any&, const std::any&) { return -1; });

    std::vector<std::wstring> captions = fixture.Captions();
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions,
              (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"}));
    fixture.ExpectDataFollowsCaptions();
}

TEST(ListView, AnErrorInTheComparisonReachesTheCallerOnceTheControlIsDone) {
    ListViewFixture fixture({L"a", L"b", L"c", L"d"});
    int calls = 0;
    EXPECT_THROW(fixture.list.Sort([&](const std::any&, const std::any&) -> int {
        ++calls;
        throw ui::Error("cannot compare");
    }),
                 ui::Error);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fixture.list.ItemCount(), 4);
    fixture.ExpectDataFollowsCaptions();
}

TEST(ListView, ItemsMadeAfterClearCarryNoEarlierData) {
    ListViewFixture fixture({L"a", L"b"});
    fixture.list.Clear();
    EXPECT_EQ(fixture.list.ItemCount(), 0);

    const int item = fixture.list.AddItem(L"new");

    EXPECT_EQ(fixture.list.ItemData<std::string>(item), nullptr);
}

TEST(ListView, FirstSelectedIsTheLowestSelectedIndex) {
    ListViewFixture fixture({L"a", L"b", L"c", L"d"});
    EXPECT_FALSE(fixture.list.FirstSelected().has_value());
    fixture.list.SetSelected(3, true);
    fixture.list.SetSelected(1, true);

    EXPECT_EQ(fixture.list.FirstSelected(), 1);
    EXPECT_TRUE(fixture.list.IsSelected(3));
    EXPECT_FALSE(fixture.list.IsSelected(2));
}

TEST(ListView, ColumnsKeepTheirWidths) {
    ListViewFixture fixture({});
    EXPECT_EQ(fixture.list.ColumnWidth(0), 100);
    EXPECT_EQ(fixture.list.ColumnWidth(1), 50);
    fixture.list.SetColumnWidth(0, 174);
    EXPECT_EQ(fixture.list.ColumnWidth(0), 174);
}

TEST(ListView, UnknownIndexIsAnError) {
    ListViewFixture fixture({L"a"});
    EXPECT_THROW(fixture.list.ItemData<std::string>(1), ui::Error);
    EXPECT_THROW(fixture.list.Caption(-1), ui::Error);
}

struct ClickCase {
    std::string name;
    int preselected;  // -1: none
    int clicked;
    std::vector<WORD> held;  // keys held with the click
    int expectedFirst;
};

class ListViewClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ListViewClickTest, HandlerSeesTheSelectionTheClickMade) {
    const ClickCase& c = GetParam();
    ListViewFixture fixture({L"a", L"b", L"c", L"d"});
    if (c.preselected >= 0) {
        fixture.list.SetSelected(c.preselected, true);
    }
    std::vector<std::optional<int>> seen;
    fixture.list.onClick = [&] { seen.push_back(fixture.list.FirstSelected()); };

    krv::test::ClickAt(fixture.list.Handle(), krv::test::Centre(fixture.list.ItemRect(c.clicked)),
                       c.held);
    ASSERT_TRUE(krv::test::ProcessUntil(fixture.application, [&] { return !seen.empty(); }));

    EXPECT_EQ(seen, (std::vector<std::optional<int>>{c.expectedFirst}));
}

INSTANTIATE_TEST_SUITE_P(ListView, ListViewClickTest,
                         ::testing::Values(ClickCase{"OnNothingSelected", -1, 2, {}, 2},
                                           ClickCase{"MovesTheSelection", 0, 3, {}, 3},
                                           ClickCase{"OnTheSelectedItem", 2, 2, {}, 2},
                                           ClickCase{"WithControlAddsToIt", 3, 1, {VK_CONTROL}, 1},
                                           ClickCase{
                                               "WithControlBelowFirst", 0, 2, {VK_CONTROL}, 0}),
                         [](const auto& info) { return info.param.name; });

// The caption of item n of a long list: a few keys, each shared by many items, so that the sort
// meets long runs of equal keys.
std::wstring LongListCaption(int item) {
    return L"key " + std::to_wstring((item * 7919) % 1000);
}

TEST(ListView, HundredThousandItemsAreListedAndSortedKeepingEqualOnesInOrder) {
    ListViewFixture fixture({});
    constexpr int kItems = 100000;
    {
        const ui::ListView::UpdateScope update(fixture.list);
        for (int item = 0; item < kItems; ++item) {
            fixture.list.AddItem(LongListCaption(item), item);
            fixture.list.SetSubItemText(item, 1, L"title " + std::to_wstring(item));
        }
    }
    ASSERT_EQ(ListView_GetItemCount(fixture.list.Handle()), kItems);

    // Descending by caption.
    fixture.list.Sort([](const std::any& first, const std::any& second) {
        return LongListCaption(std::any_cast<int>(second))
            .compare(LongListCaption(std::any_cast<int>(first)));
    });

    ASSERT_EQ(fixture.list.ItemCount(), kItems);
    std::vector<bool> seen(kItems, false);
    for (int item = 0; item < kItems; ++item) {
        const int number = *fixture.list.ItemData<int>(item);
        ASSERT_FALSE(seen[static_cast<std::size_t>(number)]) << number;
        seen[static_cast<std::size_t>(number)] = true;
        ASSERT_EQ(fixture.list.Caption(item), LongListCaption(number)) << item;
        ASSERT_EQ(fixture.list.SubItemText(item, 1), L"title " + std::to_wstring(number));
        if (item > 0) {
            const int previous = *fixture.list.ItemData<int>(item - 1);
            const int order = LongListCaption(previous).compare(LongListCaption(number));
            ASSERT_GE(order, 0) << "items " << item - 1 << " and " << item;
            // Items with equal captions keep the order they were added in.
            if (order == 0) {
                ASSERT_LT(previous, number) << "items " << item - 1 << " and " << item;
            }
        }
    }
}

// The text of an item as the control gives it to whoever asks with its own message, as another
// process reading the list would.
std::wstring ControlText(HWND list, int item, int subItem, int room) {
    std::wstring buffer(static_cast<std::size_t>(room), L'#');
    LVITEMW read{};
    read.iSubItem = subItem;
    read.pszText = buffer.data();
    read.cchTextMax = room;
    const auto length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                                       reinterpret_cast<LPARAM>(&read));
    return std::wstring(read.pszText, static_cast<std::size_t>(length));
}

TEST(ListView, TheControlAnswersForTheTextsOfItsItems) {
    ListViewFixture fixture({L"a", L"2005年06月"});
    const HWND list = fixture.list.Handle();

    EXPECT_EQ(ControlText(list, 0, 0, 64), L"a");
    EXPECT_EQ(ControlText(list, 1, 0, 64), L"2005年06月");
    EXPECT_EQ(ControlText(list, 1, 1, 64), L"title 2005年06月");
    // A buffer too small takes what fits, terminated.
    EXPECT_EQ(ControlText(list, 1, 1, 4), L"tit");
    // A sub-item that was never given a text is empty.
    EXPECT_EQ(ControlText(list, 0, 2, 64), L"");
    EXPECT_EQ(ListView_GetItemCount(list), 2);
}

TEST(ListView, SortKeepsTheSelectionAndTheFocusWithTheirItems) {
    ListViewFixture fixture({L"c", L"a", L"d", L"b"});
    fixture.list.SetSelected(0, true);
    fixture.list.SetSelected(3, true);
    ListView_SetItemState(fixture.list.Handle(), 2, LVIS_FOCUSED, LVIS_FOCUSED);

    fixture.list.Sort(Descending);

    EXPECT_EQ(fixture.Captions(), (std::vector<std::wstring>{L"d", L"c", L"b", L"a"}));
    std::vector<bool> selected;
    for (int item = 0; item < fixture.list.ItemCount(); ++item) {
        selected.push_back(fixture.list.IsSelected(item));
    }
    EXPECT_EQ(selected, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(ListView_GetNextItem(fixture.list.Handle(), -1, LVNI_FOCUSED), 0);
}

TEST(ListView, ItemsThatStayKeepTheirSelectionWhenOthersAreRemoved) {
    ListViewFixture fixture({L"a", L"b", L"c", L"d", L"e", L"f"});
    for (int item : {0, 2, 3, 5}) {
        fixture.list.SetSelected(item, true);
    }

    fixture.list.RemoveItems([](int item) { return item == 0 || item == 3 || item == 4; });

    EXPECT_EQ(fixture.Captions(), (std::vector<std::wstring>{L"b", L"c", L"f"}));
    EXPECT_EQ(ListView_GetItemCount(fixture.list.Handle()), 3);
    std::vector<bool> selected;
    for (int item = 0; item < fixture.list.ItemCount(); ++item) {
        selected.push_back(fixture.list.IsSelected(item));
    }
    EXPECT_EQ(selected, (std::vector<bool>{false, true, true}));
    fixture.ExpectDataFollowsCaptions();
}

TEST(ListView, RemovingEveryItemEmptiesTheControl) {
    ListViewFixture fixture({L"a", L"b", L"c"});
    fixture.list.SetSelected(1, true);

    fixture.list.RemoveItems([](int) { return true; });

    EXPECT_EQ(fixture.list.ItemCount(), 0);
    EXPECT_EQ(ListView_GetItemCount(fixture.list.Handle()), 0);
    EXPECT_FALSE(fixture.list.FirstSelected().has_value());
}

TEST(ListView, TypingSelectsTheNextItemWhoseCaptionBeginsWithTheLetter) {
    ListViewFixture fixture({L"apple", L"banana", L"cherry", L"Citrus"});
    fixture.list.SetFocus();
    ASSERT_TRUE(krv::test::ProcessUntil(fixture.application,
                                        [&] { return ::GetFocus() == fixture.list.Handle(); }));

    krv::test::PressKey('C');
    ASSERT_TRUE(krv::test::ProcessUntil(fixture.application,
                                        [&] { return fixture.list.FirstSelected() == 2; }));
    ::Sleep(1100);  // past the control's time for typing one word
    krv::test::PressKey('C');

    EXPECT_TRUE(krv::test::ProcessUntil(fixture.application,
                                        [&] { return fixture.list.FirstSelected() == 3; }));
}

std::vector<int> SelectedOf(const ui::ListView& list) {
    std::vector<int> selected;
    for (int item = 0; item < list.ItemCount(); ++item) {
        if (list.IsSelected(item)) {
            selected.push_back(item);
        }
    }
    return selected;
}

TEST(ListView, ShiftAndTheKeyboardSelectRangesAndScrollALongList) {
    std::vector<std::wstring> captions;
    for (int item = 0; item < 200; ++item) {
        captions.push_back(L"item " + std::to_wstring(1000 + item));
    }
    ListViewFixture fixture(captions);
    ui::ListView& list = fixture.list;
    const auto waitFor = [&](const std::vector<int>& selected) {
        return krv::test::ProcessUntil(fixture.application,
                                       [&] { return SelectedOf(list) == selected; });
    };

    krv::test::ClickAt(list.Handle(), krv::test::Centre(list.ItemRect(1)));
    ASSERT_TRUE(waitFor({1}));
    krv::test::ClickAt(list.Handle(), krv::test::Centre(list.ItemRect(4)), {VK_SHIFT});
    EXPECT_TRUE(waitFor({1, 2, 3, 4}));

    krv::test::PressKey(VK_DOWN, {VK_SHIFT});
    EXPECT_TRUE(waitFor({1, 2, 3, 4, 5}));
    krv::test::PressKey(VK_DOWN);
    EXPECT_TRUE(waitFor({6}));

    krv::test::PressKey(VK_END);
    EXPECT_TRUE(waitFor({199}));
    EXPECT_GT(ListView_GetTopIndex(list.Handle()), 100);
    EXPECT_EQ(ListView_GetNextItem(list.Handle(), -1, LVNI_FOCUSED), 199);
}

TEST(ListView, EnterIsReportedWithTheSelectionItMadeAndArrowKeysAreNot) {
    ListViewFixture fixture({L"a", L"b", L"c", L"d"});
    ui::ListView& list = fixture.list;
    krv::test::ClickAt(list.Handle(), krv::test::Centre(list.ItemRect(0)));
    ASSERT_TRUE(
        krv::test::ProcessUntil(fixture.application, [&] { return list.FirstSelected() == 0; }));
    std::vector<int> returns;
    int clicks = 0;
    list.onReturn = [&] { returns.push_back(list.FirstSelected().value_or(-1)); };
    list.onClick = [&] { ++clicks; };

    for (const WORD key : {VK_DOWN, VK_SPACE, VK_RETURN, VK_DOWN}) {
        krv::test::PressKey(key);
    }
    ASSERT_TRUE(krv::test::ProcessUntil(
        fixture.application, [&] { return list.FirstSelected() == 2 && !returns.empty(); }));
    // A last Enter shows that nothing else was on its way.
    krv::test::PressKey(VK_RETURN);
    ASSERT_TRUE(krv::test::ProcessUntil(fixture.application, [&] { return returns.size() == 2; }));

    EXPECT_EQ(returns, (std::vector<int>{1, 2}));
    EXPECT_EQ(clicks, 0);
}

TEST(ListView, PlainClickOnASelectedItemLeavesItAloneSelectedAndFocused) {
    ListViewFixture fixture({L"a", L"b", L"c", L"d"});
    for (int item : {0, 2, 3}) {
        fixture.list.SetSelected(item, true);
    }
    std::vector<std::vector<int>> seen;
    fixture.list.onClick = [&] { seen.push_back(SelectedOf(fixture.list)); };

    krv::test::ClickAt(fixture.list.Handle(), krv::test::Centre(fixture.list.ItemRect(2)));
    ASSERT_TRUE(krv::test::ProcessUntil(fixture.application, [&] { return !seen.empty(); }));

    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{2}}));
    EXPECT_EQ(ListView_GetNextItem(fixture.list.Handle(), -1, LVNI_FOCUSED), 2);
}

// The selection of several items, wherever they are, gives way to the one item, which takes the
// focus and is scrolled into view.
TEST(ListView, SelectAloneLeavesOneItemSelectedFocusedAndInView) {
    std::vector<std::wstring> captions;
    for (int item = 0; item < 200; ++item) {
        captions.push_back(std::to_wstring(item));
    }
    ListViewFixture fixture(captions);
    ui::ListView& list = fixture.list;
    for (const int item : {0, 150, 199}) {
        list.SetSelected(item, true);
    }
    EXPECT_FALSE(list.FocusedItem().has_value());

    list.SelectAlone(150);
    list.EnsureVisible(150);

    EXPECT_EQ(list.SelectedItems(), std::vector<int>{150});
    EXPECT_EQ(list.FocusedItem(), 150);
    const int top = ListView_GetTopIndex(list.Handle());
    EXPECT_LE(top, 150);
    EXPECT_GT(top + ListView_GetCountPerPage(list.Handle()), 150);
    EXPECT_THROW(list.SelectAlone(200), ui::Error);
    EXPECT_THROW(list.EnsureVisible(-1), ui::Error);
}

}  // namespace
