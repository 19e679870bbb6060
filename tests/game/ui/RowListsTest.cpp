// The tree-drawn trade list and the two-line pupil list: their rows on the
// recording driver, and what a release selects, opens and notifies.
#include "PaintRig.h"

#include "game/ui/ImageCache.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGPupilList.h"
#include "game/ui/IGTradeList.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Codes = std::vector<int32_t>;

// The fixture font's glyphs: 'A' 5 x 8, 'B' 6 x 9.
constexpr int32_t glyphAW = 5, glyphAH = 8, glyphBW = 6, glyphBH = 9;
constexpr int32_t icon = 16;

// Which cell of a 16-pixel strip (or 20-pixel segment picture) a quad shows.
int32_t cellOf(const Quad& q, int32_t cellWidth)
{
    return int32_t(std::lround(q.u0 * 128.0f / float(cellWidth)));
}

class RowLists : public PaintCalls {
protected:
    RowLists() : store(20)
    {
        owner = new NotingParent(&root);
        strip.open(7 * icon, icon);
    }
    ~RowLists() override { delete owner; }
    template <class List>
    List* make(int32_t headerHeight)
    {
        auto* list = new List(30, owner, {0, 0, 100, 100}, headerHeight, false);
        list->font = &font;
        list->setItemStore(&store);
        list->setShowFrame(false, 0);
        list->setIconSize({icon, icon});
        list->setIconImage(&strip, true);
        return list;
    }
    // The selection notices among the enter and leave codes the list box sends.
    Codes selections() const
    {
        Codes out;
        for (int32_t c : owner->codes)
            if (c == 10)
                out.push_back(c);
        return out;
    }
    void click(Point<int> at, int32_t key = platform::keys::MouseLeft)
    {
        root.postMove(at);
        paint();  // the rows under the mouse are found while painting
        root.postPress(key);
        root.postRelease(key);
    }

    NotingParent* owner;
    IGListItemStore store;
    IGOwnerImageResource strip;
};

class TradeLists : public RowLists {
protected:
    // A (icon 5) with two children B (no icon) and B (icon 6), then a leaf A without icon.
    IGTradeList* tree()
    {
        store.addItem("A", 5, 0, 0, nullptr, -1, nullptr, nullptr);
        store.addItem("B", -1, 1, 0, nullptr, -1, nullptr, nullptr);
        store.addItem("B", 6, 1, 0, nullptr, -1, nullptr, nullptr);
        store.addItem("A", -1, 0, 0, nullptr, -1, nullptr, nullptr);
        return make<IGTradeList>(0);
    }
};

TEST_F(TradeLists, top_rows_show_first_and_a_second_click_opens_the_selected_row)
{
    IGTradeList* list = tree();
    root.postMove({300, 200});  // away from the list
    std::vector<Quad> qs = paint();
    // Closed children take no room: the leaf follows the first row directly.
    EXPECT_EQ(corners(quadsSized(qs, glyphAW, glyphAH)), (Points{{32, 5}, {17, 25}}));
    EXPECT_TRUE(quadsSized(qs, glyphBW, glyphBH).empty());
    std::vector<Quad> cells = quadsSized(qs, icon, icon);
    ASSERT_EQ(cells.size(), 3u);  // expander and icon of row 0, expander of the leaf
    EXPECT_EQ(corners(cells), (Points{{0, 0}, {16, 0}, {0, 20}}));
    EXPECT_EQ(cellOf(cells[0], icon), 2);  // closed, and row 0 is the hovered row from the start
    EXPECT_EQ(cellOf(cells[1], icon), 5);
    EXPECT_EQ(cellOf(cells[2], icon), 0);

    click({50, 5});
    EXPECT_EQ(list->getSelection(), 0);
    EXPECT_EQ(selections(), Codes{10});
    EXPECT_FALSE(store.isItemExpanded(0));
    click({50, 5});
    EXPECT_EQ(selections(), (Codes{10, 10}));
    EXPECT_TRUE(store.isItemExpanded(0));
    EXPECT_EQ(root.capture, nullptr);

    qs = paint();
    // The children one pixel further right, the one without an icon 15 further left.
    EXPECT_EQ(corners(quadsSized(qs, glyphBW, glyphBH)), (Points{{18, 25}, {33, 45}}));
    cells = quadsSized(qs, icon, icon);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cellOf(cells[0], icon), 4);  // open and hovered
    EXPECT_EQ(corners({cells[2]}), (Points{{17, 40}}));
    EXPECT_EQ(cellOf(cells[2], icon), 6);
    EXPECT_EQ(corners({cells[3]}), (Points{{0, 60}}));
    root.postMove({50, 65});
    paint();
    EXPECT_EQ(cellOf(quadsSized(paint(), icon, icon)[0], icon), 3);  // open, no longer hovered

    click({50, 5});  // a third click closes it again
    EXPECT_FALSE(store.isItemExpanded(0));
    EXPECT_EQ(quadsSized(paint(), glyphBW, glyphBH).size(), 0u);
}

TEST_F(TradeLists, rows_take_the_hover_and_selection_colours)
{
    IGTradeList* list = tree();
    list->setSelection(3);
    root.postMove({50, 5});
    std::vector<Quad> texts = quadsSized(paint(), glyphAW, glyphAH);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].colour, argb4444ToArgb8888(0xFFFF));
    // The selected row: its plain colour, then once more in the selection colour at the same point.
    EXPECT_EQ(texts[1].colour, argb4444ToArgb8888(0xFCCC));
    EXPECT_EQ(texts[2].colour, argb4444ToArgb8888(0xFFC0));
    EXPECT_EQ(texts[1].at, texts[2].at);
}

TEST_F(TradeLists, the_header_shows_the_selection_and_a_release_there_only_closes)
{
    IGTradeList* list = tree();
    delete list;
    list = make<IGTradeList>(16);
    list->setShowFrame(true, 0);
    list->setSelection(0);
    root.postMove({300, 200});
    std::vector<Quad> qs = paint();
    ASSERT_FALSE(qs.empty());
    EXPECT_EQ(corners({qs[0], qs[1]}), (Points{{32, 0}, {0, 0}}));  // text, then its icon
    EXPECT_EQ(qs[0].colour, argb4444ToArgb8888(0xFFFF));
    EXPECT_EQ(cellOf(qs[1], icon), 5);
    EXPECT_EQ(qs[2].at, (Rect{0, 0, 100, 1}));  // the header's outline
    EXPECT_EQ(qs.back().at, (Rect{0, 99, 100, 1}));  // the rows' outline
    EXPECT_EQ(qs.back().colour, 0xFFFFFFFFu);
    // Rows start below the header.
    EXPECT_EQ(corners(quadsSized(qs, icon, icon))[1], (Point<int>{0, 16}));

    click({50, 5});
    EXPECT_FALSE(list->isOpen);
    EXPECT_EQ(list->rect.height, 16);
    EXPECT_EQ(list->getSelection(), 0);
    EXPECT_EQ(selections(), Codes{});
    EXPECT_EQ(root.capture, nullptr);
    // Closed, only the header is drawn.
    EXPECT_EQ(paint().size(), 6u);
}

TEST_F(TradeLists, a_shrunk_store_drops_the_selection_and_pulls_the_offset_back_at_the_next_paint)
{
    for (int i = 0; i < 10; ++i)
        store.addItem("A", -1, 0, 0, nullptr, -1, nullptr, nullptr);
    IGTradeList* list = make<IGTradeList>(0);
    list->setTextDistance(3);
    paint();
    list->scrollOffset = 100;
    list->setSelection(8);
    store.removeItems(5, 9);
    paint();
    EXPECT_EQ(list->getSelection(), -1);
    EXPECT_EQ(list->scrollOffset, 6);  // 5 rows of 20 and twice the text distance, less the height
    EXPECT_EQ(list->knownItemCount, 5);
}

// What a left release selects when the last paint found no row under the mouse.
TEST_F(RowLists, a_release_selects_the_row_the_last_paint_found)
{
    struct Case {
        bool pupil;
        bool hoverFirst;     // the mouse rested on row 1 before going below the rows
        bool shrink;         // the store lost that row before the release
        int32_t selection;
        Codes codes;
    };
    const Case cases[] = {
        {false, false, false, 0, Codes{10}},  // a trade list starts with row 0
        {true, false, false, -1, Codes{}},    // a pupil list with none
        {false, true, false, 1, Codes{10}},
        {true, true, false, 1, Codes{10}},
        {false, true, true, -1, Codes{}},
        {true, true, true, -1, Codes{}},
    };
    for (const Case& c : cases) {
        store.clear();
        owner->codes.clear();
        for (int i = 0; i < 3; ++i)
            store.addItem("A", -1, 0, 0xFDDD, nullptr, -1, nullptr, nullptr);
        IGListBox* list = c.pupil ? static_cast<IGListBox*>(make<IGPupilList>(0)) : make<IGTradeList>(0);
        if (auto* pupils = dynamic_cast<IGPupilList*>(list))
            pupils->segmentImage = &strip;
        if (c.hoverFirst) {
            root.postMove({50, 25});
            paint();
        }
        if (c.shrink)
            store.removeItems(1, 2);
        click({50, 90});
        EXPECT_EQ(list->getSelection(), c.selection) << c.pupil << c.hoverFirst << c.shrink;
        EXPECT_EQ(selections(), c.codes) << c.pupil << c.hoverFirst << c.shrink;
        EXPECT_EQ(root.capture, nullptr);
        delete list;
    }
}

TEST_F(RowLists, a_right_click_leaves_the_selection_and_releases_the_capture)
{
    for (int i = 0; i < 3; ++i)
        store.addItem("A", -1, 0, 0, nullptr, -1, nullptr, nullptr);
    for (bool pupil : {false, true}) {
        IGListBox* list = pupil ? static_cast<IGListBox*>(make<IGPupilList>(0)) : make<IGTradeList>(0);
        list->setSelection(2);
        click({50, 5}, platform::keys::MouseRight);
        EXPECT_EQ(list->getSelection(), 2);
        EXPECT_EQ(root.capture, nullptr);
        EXPECT_EQ(selections(), Codes{});
        delete list;
    }
}

class PupilLists : public RowLists {
protected:
    PupilLists()
    {
        segments.open(40, 20);
        picture.open(28, 28);
        store.minItemHeight = 45;
        list = make<IGPupilList>(0);
        list->rect.width = 200;  // room for a bar of five segments
        list->segmentImage = &segments;
    }
    IGOwnerImageResource segments;
    IGOwnerImageResource picture;
    IGPupilList* list;
};

TEST_F(PupilLists, a_row_shows_its_picture_and_overlapping_filled_then_empty_segments)
{
    list->addPupil("A", &picture, 2, 5, nullptr);
    list->addPupil("B", nullptr, 0, 1, nullptr);
    root.postMove({300, 200});
    std::vector<Quad> qs = paint();
    EXPECT_EQ(corners(quadsSized(qs, 28, 28)), (Points{{16, 15}}));
    std::vector<Quad> bar = quadsSized(qs, 20, 20);
    EXPECT_EQ(corners(bar), (Points{{46, 15}, {56, 15}, {66, 15}, {76, 15}, {86, 15}, {46, 60}}));
    std::vector<int32_t> cells;
    for (const Quad& q : bar)
        cells.push_back(cellOf(q, 20));
    EXPECT_EQ(cells, (std::vector<int32_t>{0, 0, 1, 1, 1, 1}));
    std::vector<Quad> text = quadsSized(qs, glyphAW, glyphAH);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(corners(text), (Points{{16, 0}}));
    EXPECT_EQ(text[0].colour, argb4444ToArgb8888(0xFDDD));
    EXPECT_EQ(store.getItemColor(0), 0xFDDD);
    EXPECT_EQ(list->rows.size(), 2u);
}

TEST_F(PupilLists, hovered_and_selected_rows_take_their_colours_and_the_selection_is_drawn_twice)
{
    list->addPupil("A", nullptr, 0, 0, nullptr);
    list->addPupil("A", nullptr, 0, 0, nullptr);
    list->setSelection(0);
    root.postMove({50, 5});  // on the selection too: the selection colour wins
    std::vector<Quad> text = quadsSized(paint(), glyphAW, glyphAH);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(corners(text), (Points{{16, 0}, {17, 0}, {16, 45}}));
    EXPECT_EQ(text[0].colour, argb4444ToArgb8888(0xFFC0));
    EXPECT_EQ(text[1].colour, argb4444ToArgb8888(0xFFC0));
    EXPECT_EQ(text[2].colour, argb4444ToArgb8888(0xFDDD));
    EXPECT_EQ(list->hoveredRow, 0);
    root.postMove({50, 50});
    text = quadsSized(paint(), glyphAW, glyphAH);
    EXPECT_EQ(text[2].colour, argb4444ToArgb8888(0xFFFF));
    EXPECT_EQ(list->hoveredRow, 1);
}

TEST_F(PupilLists, without_a_segment_picture_nothing_is_drawn_not_even_the_frame)
{
    list->addPupil("A", &picture, 1, 3, nullptr);
    list->setShowFrame(true, 0);
    EXPECT_FALSE(paint().empty());
    list->segmentImage = nullptr;
    EXPECT_TRUE(paint().empty());
    list->setProgressBarImage("pupilbar.tga");
    EXPECT_EQ(list->segmentImage, loadImage("pupilbar.tga"));
}

TEST_F(PupilLists, an_item_without_its_record_draws_only_its_text_and_clear_empties_both)
{
    list->addPupil("A", &picture, 1, 3, nullptr);
    store.addItem("B", 2, 0, 0xF00F, nullptr, -1, nullptr, nullptr);
    std::vector<Quad> qs = paint();
    EXPECT_EQ(quadsSized(qs, 20, 20).size(), 3u);  // only the first row's bar
    EXPECT_EQ(quadsSized(qs, 28, 28).size(), 1u);
    EXPECT_EQ(quadsSized(qs, icon, icon).size(), 0u);
    EXPECT_EQ(corners(quadsSized(qs, glyphBW, glyphBH)), (Points{{16, 45}}));
    list->setSelection(1);
    list->clear();
    EXPECT_EQ(store.getItemCount(), 0);
    EXPECT_TRUE(list->rows.empty());
    EXPECT_EQ(list->getSelection(), 1);
    list->addPupil("A", nullptr, 4, 4, nullptr);
    EXPECT_EQ(quadsSized(paint(), 20, 20).size(), 4u);
}

} // namespace
