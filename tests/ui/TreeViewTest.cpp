#include "ui/TreeView.h"

#include "UiTestSupport.h"
#include "tests/support/Input.h"
#include "tests/support/MessageLoop.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two groups with leaves, a lone leaf and a group nested in a group, none expanded:
//   A (a1, a2), B (b1, C (c1)), d
class TreeViewTest : public ::testing::Test {
  protected:
    TreeViewTest()
        : images_(16, 16), form_([this](krv::test::HostForm& host) {
              tree_.SetAlign(ui::Align::Client);
              tree_.Create(host);
          }) {
        form_.SetClientSize(300, 300);
        form_.Create();
        tree_.SetImageList(images_);
        tree_.SetIndent(35);
        const ui::TreeNode a = tree_.AddNode(L"A", nullptr, 0, 0);
        tree_.AddNode(L"a1", a, 1, 1);
        tree_.AddNode(L"a2", a, 1, 1);
        const ui::TreeNode b = tree_.AddNode(L"B", nullptr, 0, 0);
        tree_.AddNode(L"b1", b, 0, 0);
        const ui::TreeNode c = tree_.AddNode(L"C", b, 0, 0);
        tree_.AddNode(L"c1", c, 0, 0);
        tree_.AddNode(L"d", nullptr, 0, 0);
    }

    ui::TreeNode Find(const std::wstring& text) const {
        for (int index = 0; index < tree_.NodeCount(); ++index) {
            if (tree_.Text(tree_.NodeAt(index)) == text) {
                return tree_.NodeAt(index);
            }
        }
        return nullptr;
    }

    ui::Application application_;
    ui::ImageList images_;
    ui::TreeView tree_;
    krv::test::HostForm form_;
};

TEST_F(TreeViewTest, NodesAreNumberedDepthFirstWhateverIsExpanded) {
    const std::vector<std::wstring> expected{L"A", L"a1", L"a2", L"B", L"b1", L"C", L"c1", L"d"};
    ASSERT_EQ(tree_.NodeCount(), static_cast<int>(expected.size()));
    for (int index = 0; index < tree_.NodeCount(); ++index) {
        EXPECT_EQ(tree_.Text(tree_.NodeAt(index)), expected[static_cast<size_t>(index)]);
        EXPECT_FALSE(tree_.IsExpanded(tree_.NodeAt(index)));
    }
    EXPECT_EQ(tree_.NodeAt(-1), nullptr);
    EXPECT_EQ(tree_.NodeAt(tree_.NodeCount()), nullptr);
}

TEST_F(TreeViewTest, ExpandAllOpensEveryLevel) {
    tree_.ExpandAll();
    for (const wchar_t* group : {L"A", L"B", L"C"}) {
        EXPECT_TRUE(tree_.IsExpanded(Find(group))) << group;
        EXPECT_TRUE(tree_.HasChildren(Find(group))) << group;
    }
    for (const wchar_t* leaf : {L"a1", L"c1", L"d"}) {
        EXPECT_FALSE(tree_.HasChildren(Find(leaf))) << leaf;
    }
}

TEST_F(TreeViewTest, DataStaysWithItsNodeOnly) {
    tree_.SetData(Find(L"a2"), 2);
    tree_.SetData(Find(L"c1"), 7);

    EXPECT_EQ(tree_.Data(Find(L"a2")), 2);
    EXPECT_EQ(tree_.Data(Find(L"c1")), 7);
    EXPECT_EQ(tree_.Data(Find(L"A")), std::nullopt);
    EXPECT_EQ(tree_.Data(Find(L"a1")), std::nullopt);
    tree_.SetData(Find(L"d"), 0);
    EXPECT_EQ(tree_.Data(Find(L"d")), 0);
    tree_.SetData(Find(L"b1"), -5);
    EXPECT_EQ(tree_.Data(Find(L"b1")), -5);
    // The value is the node's item data, which another process can read too.
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = Find(L"c1");
    ASSERT_TRUE(TreeView_GetItem(tree_.Handle(), &item));
    EXPECT_EQ(item.lParam, 7);
}

class TreeViewTextTest : public TreeViewTest, public ::testing::WithParamInterface<size_t> {};

// Lengths on both sides of the sizes that the reading buffer passes through as it grows.
TEST_P(TreeViewTextTest, IsReadWholeWhateverItsLength) {
    std::wstring text(GetParam(), L'\0');
    for (size_t at = 0; at < text.size(); ++at) {
        text[at] = static_cast<wchar_t>(L'a' + at % 26);
    }
    const ui::TreeNode node = tree_.AddNode(text, Find(L"A"), 0, 0);

    EXPECT_EQ(tree_.Text(node), text);
}

INSTANTIATE_TEST_SUITE_P(TreeView, TreeViewTextTest,
                         ::testing::Values(0, 254, 255, 256, 1023, 1024, 1025, 5000));

TEST_F(TreeViewTest, ClickHandlerSeesTheNodeTheClickSelected) {
    tree_.ExpandAll();
    form_.Show();
    krv::test::BringToFront(form_.Handle());
    tree_.Select(Find(L"a1"));
    std::vector<std::wstring> seen;
    tree_.onClick = [&] { seen.push_back(tree_.Text(tree_.Selected())); };

    krv::test::ClickAt(tree_.Handle(), krv::test::Centre(tree_.NodeRect(Find(L"b1"))));
    ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] { return !seen.empty(); }));

    EXPECT_EQ(seen, (std::vector<std::wstring>{L"b1"}));
}

TEST_F(TreeViewTest, EnterIsReportedWithTheNodeItSelectedAndArrowKeysAreNot) {
    tree_.ExpandAll();
    form_.Show();
    krv::test::BringToFront(form_.Handle());
    tree_.Select(Find(L"a1"));
    tree_.SetFocus();
    std::vector<std::wstring> returns;
    int clicks = 0;
    tree_.onReturn = [&] { returns.push_back(tree_.Text(tree_.Selected())); };
    tree_.onClick = [&] { ++clicks; };

    for (const WORD key : {VK_DOWN, VK_SPACE, VK_RETURN, VK_DOWN}) {
        krv::test::PressKey(key);
    }
    ASSERT_TRUE(krv::test::ProcessUntil(
        application_, [&] { return tree_.Selected() == Find(L"B") && !returns.empty(); }));
    // A last Enter shows that nothing else was on its way.
    krv::test::PressKey(VK_RETURN);
    ASSERT_TRUE(krv::test::ProcessUntil(application_, [&] { return returns.size() == 2; }));

    EXPECT_EQ(returns, (std::vector<std::wstring>{L"a2", L"B"}));
    EXPECT_EQ(clicks, 0);
}

}  // namespace
