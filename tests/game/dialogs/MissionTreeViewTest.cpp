// The mission tree view: lines and columns kept in the rows' rectangles,
// walked line by line, edited row by row.
#include "game/dialogs/IGMissionTreeView.h"
#include "game/ui/FontCache.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture: the tree view sits at (0, 0) inside a listener at (10, 10) of an 800 x 600 root, so
// adding 10 on each axis turns a tree point into a screen point.
class MissionTree : public testing::Test {
protected:
    MissionTree()
    {
        parent = new Listener(1, &root, Rect{10, 10, 400, 420}, "");
        tree = new IGMissionTreeView(7, parent, Rect{0, 0, 380, 400});
    }
    ~MissionTree() override
    {
        // Each delete must take the child off the root's list, or this loop would not end.
        while (root.firstChild)
            delete root.firstChild;
    }
    // Rows placed by hand where a test wants them, as the add operations would make them.
    int32_t rowAt(int32_t x, int32_t y)
    {
        // Adds a row the usual way, captioned "r" plus the next id, then moves it to the given
        // point with the 93 x 32 size the add operations use.
        const int32_t id = tree->addItemBack("r" + std::to_string(tree->IDcount));
        tree->getButton(id)->rect = Rect{x, y, 93, 32};
        return id;
    }
    Rect at(int32_t id) const
    {
        IGCoolButton* row = tree->getButton(id);
        EXPECT_NE(row, nullptr) << id;
        return row ? row->rect : Rect{};
    }
    std::vector<int32_t> walk() const
    {
        std::vector<int32_t> ids;
        // Follows getNextRowItem from the first row until it answers -1, or until the first-item
        // call reports that the tree has no rows.
        for (int32_t id = tree->getFirstItem(); id != -1 && id != IGMissionTreeView::NO_FIRST_ITEM;
             id = tree->getNextRowItem(id))
            ids.push_back(id);
        return ids;
    }
    std::vector<bool> marks() const
    {
        std::vector<bool> on;
        // The checked flag of each row, in the order the rows were made.
        for (IGCoolButton* row : tree->rows)
            on.push_back(row->checked);
        return on;
    }

    PackedSampleData data;
    IGViewEnvironment root{{0, 0, 800, 600}};
    // Stands for the dialog holding the tree: it hears what passes the tree.
    struct Listener : IGCaptionView {
        using IGCaptionView::IGCaptionView;
        // Records every code the tree passes up, so a test can show that none arrives.
        void onNotify(IGViewBase*, int32_t code) override { heard.push_back(code); }
        std::vector<int32_t> heard;
    };
    Listener* parent = nullptr;
    IGMissionTreeView* tree = nullptr;
};

TEST_F(MissionTree, a_new_view_is_empty_and_answers_no_row)
{
    // An empty tree answers -1111 for its first row; every lookup of row 0 finds nothing, and
    // selecting it leaves no selection.
    EXPECT_EQ(tree->getFirstItem(), -1111);
    EXPECT_EQ(tree->getNextRowItem(-1111), -1);
    EXPECT_EQ(tree->getPrevItem(0), -1);
    EXPECT_EQ(tree->getTotalHeightPixels(), 0);
    EXPECT_EQ(tree->getItemsID("Alpha"), -1);
    EXPECT_FALSE(tree->itemExists("Alpha"));
    EXPECT_EQ(tree->getButton(0), nullptr);
    EXPECT_EQ(tree->getItemsCaption(0), "");
    EXPECT_FALSE(tree->isItemChild(0));
    tree->setSelectedItem(0);
    EXPECT_EQ(tree->selectedID, -1);
    IGSlider* bar = tree->scrollBar;
    // The scroll bar is the child with id 999: 15 wide, 5 in from the right edge, full height,
    // range 0 to 200, page 45, inactive.
    ASSERT_EQ(tree->childFromID(999), bar);
    EXPECT_EQ(bar->rect, (Rect{360, 0, 15, 400}));
    EXPECT_EQ(bar->min, 0);
    EXPECT_EQ(bar->max, 200);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(bar->pageStep, 45);
    EXPECT_FALSE(bar->active);
    EXPECT_EQ(bar->thumbImage, static_cast<IGImageResourceBase*>(loadImage("MM_thumb_vert.tga")));
}

TEST_F(MissionTree, adding_rows_places_them_in_lines_and_columns)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(tree->addItemBack("Alpha"), 0);
    // Adding a row logs the id count it hands out.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("IDcount: 0\n"), std::string::npos);
    // A top-level row takes the middle column at x 110; lines are 40 apart, 32 high with 8
    // between.
    EXPECT_EQ(at(0), (Rect{110, 0, 93, 32}));
    // The newest row is checked and selected, and every other row is unchecked.
    EXPECT_EQ(marks(), (std::vector<bool>{true}));
    EXPECT_EQ(tree->selectedID, 0);
    EXPECT_EQ(tree->IDcount, 1);
    EXPECT_EQ(tree->itemCount, 1);
    EXPECT_FALSE(tree->scrollBar->active);
    IGCoolButton* alpha = tree->getButton(0);
    EXPECT_TRUE(alpha->toggle);
    EXPECT_EQ(alpha->standardPicture, static_cast<IGImageResourceBase*>(loadImage("eigtab_unchecked.tga")));
    EXPECT_EQ(alpha->onOverlayPicture, static_cast<IGImageResourceBase*>(loadImage("eigtab_checked.tga")));
    EXPECT_NE(alpha->font, nullptr);
    EXPECT_EQ(alpha->font, loadFont("albertus"));

    EXPECT_EQ(tree->addItemBack("Beta"), 1);
    EXPECT_EQ(at(1), (Rect{110, 40, 93, 32}));
    EXPECT_EQ(marks(), (std::vector<bool>{false, true}));

    EXPECT_EQ(tree->addItemAsChildOf(0), 2);
    // Gaining a child moves the parent to the left column at x 0 and puts the child at x 210 on
    // the same line, captioned after the parent with ".1".
    EXPECT_EQ(at(0), (Rect{0, 0, 93, 32}));
    EXPECT_EQ(at(2), (Rect{210, 0, 93, 32}));
    EXPECT_EQ(tree->getItemsCaption(2), "Alpha.1");
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(tree->selectedID, 2);
    // The total height counts 32 for each line after the first, so two lines give 32.
    EXPECT_EQ(tree->getTotalHeightPixels(), 32);
    EXPECT_TRUE(tree->isItemChild(2));
    EXPECT_FALSE(tree->isItemChild(0));
    EXPECT_TRUE(tree->isItemChildOf(2, 0));
    EXPECT_FALSE(tree->isItemChildOf(0, 2));
    EXPECT_EQ(walk(), (std::vector<int32_t>{0, 1})) << "the left-column row stands for its line";

    EXPECT_EQ(tree->addItemBack("Gamma"), 3);
    EXPECT_EQ(at(3).y, 80) << "the child is no line of its own";

    // A parent that is not there: nothing moves, nothing is added, no id is spent.
    EXPECT_EQ(tree->addItemAsChildOf(42), -1);
    EXPECT_EQ(tree->itemCount, 4);
    EXPECT_EQ(tree->IDcount, 4);
    EXPECT_EQ(tree->selectedID, 3);
}

TEST_F(MissionTree, the_walk_steps_over_one_empty_line_but_not_two)
{
    struct Case {
        const char* what;
        std::vector<int32_t> ys;
        std::vector<int32_t> walk;
        int32_t height;
    };
    const Case cases[] = {
        {"three lines", {0, 40, 80}, {0, 1, 2}, 64},
        {"one gap", {0, 80}, {0, 1}, 32},
        {"two gaps", {0, 120}, {0}, 0},
        {"the top line is the smallest y, whatever the order", {80, 0, 40}, {1, 2, 0}, 64},
        {"rows at 10000 never lead", {10000, 10040}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->clearAll();
        // clearAll keeps the id count, so each case's ids start from it.
        const int32_t first = tree->IDcount;
        for (int32_t y : c.ys)
            rowAt(110, y);
        std::vector<int32_t> expected;
        for (int32_t index : c.walk)
            expected.push_back(first + index);
        EXPECT_EQ(walk(), expected);
        EXPECT_EQ(tree->getTotalHeightPixels(), c.height);
    }
    tree->clearAll();
    const int32_t a = rowAt(110, 0), b = rowAt(110, 40), c = rowAt(110, 120);
    // Row b at 40 finds row a at 0; row a is the top line and finds nothing.
    EXPECT_EQ(tree->getPrevItem(b), a);
    EXPECT_EQ(tree->getPrevItem(a), -1);
    EXPECT_EQ(tree->getPrevItem(c), -1) << "never over an empty line";
    // An id that no row has answers -1 and is no row's parent.
    EXPECT_EQ(tree->getNextRowItem(99), -1);
    EXPECT_EQ(tree->getPrevItem(99), -1);
    EXPECT_FALSE(tree->isItemChildOf(a, 99));
}

TEST_F(MissionTree, the_scroll_bar_wakes_at_the_eleventh_line)
{
    // Ten lines fit; the eleventh, at a height of 320, wakes the bar.
    for (int line = 1; line <= 11; ++line) {
        tree->addItemBack("line");
        EXPECT_EQ(tree->getTotalHeightPixels(), (line - 1) * 32) << line;
        EXPECT_EQ(tree->scrollBar->active, line == 11) << line;
    }
    tree->clearAll();
    // Clearing the tree puts the bar back to sleep.
    EXPECT_FALSE(tree->scrollBar->active);
}

TEST_F(MissionTree, captions_match_byte_for_byte_and_the_first_made_wins)
{
    tree->addItemBack("Same");
    tree->addItemBack("Same");
    tree->addItemBack("same");
    // Captions compare byte for byte, case and trailing blanks included, and the row made first
    // wins.
    EXPECT_EQ(tree->getItemsID("Same"), 0);
    EXPECT_EQ(tree->getItemsID("same"), 2);
    EXPECT_EQ(tree->getItemsID("Same "), -1);
    EXPECT_EQ(tree->getItemsID("SAME"), -1);
    EXPECT_TRUE(tree->itemExists("same"));
    EXPECT_FALSE(tree->itemExists("Sam"));

    tree->setSelectedItem(1);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(tree->selectedID, 1);
    tree->setSelectedItem(77);
    // An unknown id unchecks every row but leaves the selected id at 1.
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(tree->selectedID, 1);

    tree->setItemsCaption(0, "Renamed");
    tree->setItemsTTT(0, "a tip");
    tree->setItemsCaption(77, "nobody");
    // The caption and tip setters ignore unknown ids, and a rename moves no row.
    tree->setItemsTTT(77, "nobody");
    EXPECT_EQ(tree->getItemsCaption(0), "Renamed");
    EXPECT_EQ(tree->getButton(0)->hint, "a tip");
    EXPECT_EQ(at(0), (Rect{110, 0, 93, 32}));
    EXPECT_EQ(tree->itemCount, 3);
}

TEST_F(MissionTree, removals_and_resort_close_the_lines)
{
    // Removing a row with a child: the child takes the middle column of its line, then the lines close up.
    tree->addItemBack("A");        // 0
    tree->addItemBack("B");        // 1
    tree->addItemAsChildOf(1);     // 2 beside 1
    tree->addItemBack("C");        // 3
    tree->removeItem(1);
    EXPECT_EQ(tree->itemCount, 3);
    EXPECT_EQ(tree->selectedID, -1);
    EXPECT_EQ(at(0), (Rect{110, 0, 93, 32}));
    // Child 2 takes row 1's place at (110, 40), and no row is selected afterwards.
    EXPECT_EQ(at(2), (Rect{110, 40, 93, 32}));
    EXPECT_EQ(at(3), (Rect{110, 80, 93, 32}));

    // Removing a child: its own parent goes back to the middle column, no line moves, the selection stays.
    tree->addItemAsChildOf(3);     // 4 beside 3
    tree->addItemAsChildOf(0);     // 5 beside 0
    tree->setSelectedItem(4);
    tree->removeItem(5);
    EXPECT_EQ(at(0), (Rect{110, 0, 93, 32}));
    EXPECT_EQ(at(3), (Rect{0, 80, 93, 32})) << "the other parent keeps its child";
    EXPECT_EQ(at(4), (Rect{210, 80, 93, 32}));
    EXPECT_EQ(tree->selectedID, 4);
    EXPECT_EQ(tree->itemCount, 4);

    // Unknown and removed ids change nothing.
    tree->removeItem(5);
    tree->removeItem(99);
    EXPECT_EQ(tree->itemCount, 4);

    // resort: three top-level rows at 0, 80 and 120 come to 0, 40 and 80.
    tree->clearAll();
    const int32_t a = rowAt(110, 0), b = rowAt(110, 80), c = rowAt(110, 120);
    const std::vector<bool> before = marks();
    tree->resort();
    EXPECT_EQ(at(a).y, 0);
    EXPECT_EQ(at(b).y, 40);
    EXPECT_EQ(at(c).y, 80);
    // Resort moves the rows only; their checked flags stay as they were.
    EXPECT_EQ(marks(), before);
}

TEST_F(MissionTree, clear_all_keeps_the_id_count_and_a_click_toggles_only_its_row)
{
    tree->addItemBack("A");
    tree->addItemBack("B");
    tree->clearAll();
    EXPECT_TRUE(tree->rows.empty());
    EXPECT_EQ(tree->itemCount, 0);
    EXPECT_EQ(tree->childFromID(0), nullptr) << "the buttons are gone from the view tree";
    // The id count survives clearAll, so the next row gets id 2 and takes the first line.
    EXPECT_EQ(tree->addItemBack("C"), 2);
    EXPECT_EQ(at(2), (Rect{110, 0, 93, 32}));

    tree->addItemBack("D");  // 3 at y 40, checked; 2 unchecked
    // Row 2 lies at (110, 0) of the tree, which lies at (10, 10) of the screen.
    root.postMove(Point<int>{10 + 110 + 40, 10 + 16});
    // The point lies 40 across and 16 down inside row 2, halfway down its height.
    root.postPress(platform::keys::MouseLeft);
    root.postRelease(platform::keys::MouseLeft);
    // The click checks row 2 without unchecking row 3, and the selected id stays 3.
    EXPECT_EQ(marks(), (std::vector<bool>{true, true}));
    EXPECT_EQ(tree->selectedID, 3);
    EXPECT_TRUE(parent->heard.empty()) << "nothing passes the tree view";
}

} // namespace
