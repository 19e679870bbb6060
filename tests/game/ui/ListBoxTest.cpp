/*
 * Drives IGListBox through the root view environment's posted mouse, wheel and repaint events, and
 * checks its scroll range, selection codes, drop-down behaviour, hover reporting and arrow
 * auto-scroll. The fixture swaps the list's clock for fakeClock, so double-click timing follows
 * fakeNow, and the destructor resets the clock to nullptr. Every list shares the fixture's store
 * of ten one-line items at 13 pixels each, 130 in all. Each list reports to a NotingParent, and
 * the tests compare the notification codes it records.
 */
#include "ProbeView.h"

#include "game/ui/IGImageButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGSlider.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

using Codes = std::vector<int32_t>;

// Time source the list reads through setListBoxClock; the tests advance it by hand to put clicks
// inside or outside the double-click window.
double fakeNow = 0.0;
double fakeClock()
{
    return fakeNow;
}

class ListBoxes : public testing::Test {
protected:
    // Thirteen is the height the store gives a one-line item, so the ten items below make a
    // 130-pixel list against a 100-pixel view.
    ListBoxes() : store(13)
    {
        setListBoxClock(fakeClock);
        fakeNow = 100.0;
        owner = new NotingParent(&root);
        for (int i = 0; i < 10; ++i)
            store.addItem("item " + std::to_string(i), -1, 0, 0xFFFF, nullptr, -1, nullptr, nullptr);
    }
    ~ListBoxes() override { setListBoxClock(nullptr); }
    // Builds the standard 100 by 100 list at (10, 10) with id 20 and passes withSlider to the
    // constructor.
    IGListBox* plain(bool withSlider = true)
    {
        auto* list = new IGListBox(20, owner, {10, 10, 100, 100}, 0, withSlider);
        list->setItemStore(&store);
        return list;
    }
    // Mouse to the list's local point, then press and release a button there.
    void click(IGListBox* list, Point<int> local, int32_t key)
    {
        // Local points become root points by adding the list's rect origin, so local (5, 15) is
        // posted as (15, 25).
        root.postMove({list->rect.x + local.x, list->rect.y + local.y});
        root.postPress(key);
        root.postRelease(key);
    }
    // Keeps only codes 10, 13 and 16, which the tests tie to a left-button selection, a
    // right-button selection and a double click; the enter, leave and hover codes are dropped.
    Codes selectionCodes() const
    {
        Codes out;
        for (int32_t c : owner->codes)
            if (c == 10 || c == 13 || c == 16)
                out.push_back(c);
        return out;
    }
    IGViewEnvironment root{{0, 0, 400, 400}};
    NotingParent* owner;
    IGListItemStore store;
};

TEST_F(ListBoxes, the_scroll_range_counts_the_bottom_margin_twice_and_the_arrows_once)
{
    // Without a skin the range is 130 - 100 = 30, so scrollBy(50) stops at 30 and a negative
    // target clamps to 0.
    IGListBox* list = plain();
    list->scrollBy(50);
    EXPECT_EQ(list->scrollOffset, 30);
    list->scrollTo(-5);
    EXPECT_EQ(list->scrollOffset, 0);
    IGOwnerImageResource skin;
    skin.open(32, 16);
    list->setSkinImage(&skin);
    struct Case {
        int32_t total;
        int32_t largest;
        bool scrollable;
    };
    // With a bottom margin of 5, the largest offset is total + 2 x 5 - 100. A total of 96 gives 6
    // and shows the arrows and slider; 94 gives 4 with them hidden.
    for (const Case& c : {Case{96, 6, true}, Case{94, 4, false}}) {
        store.totalHeight = c.total;
        // Called each round so the range is computed for the new totalHeight; marginRight is
        // handed back unchanged.
        list->setTextMargins(0, 0, list->marginRight, 5);
        list->scrollTo(1000);
        EXPECT_EQ(list->scrollOffset, c.largest) << c.total;
        EXPECT_EQ(list->childFromID(1)->visible, c.scrollable) << c.total;
        EXPECT_EQ(list->childFromID(2)->visible, c.scrollable) << c.total;
        EXPECT_EQ(list->slider->visible, c.scrollable) << c.total;
    }
    EXPECT_EQ(list->marginRight, 16);  // kept once the slider showed
    // By the expectation below, setTextDistance(3) sets top and bottom to 3 and leaves left at 0
    // and right at 16.
    list->setTextDistance(3);
    EXPECT_EQ((std::vector<int>{list->marginLeft, list->marginTop, list->marginRight, list->marginBottom}),
              (std::vector<int>{0, 3, 16, 3}));
    // The arrows are 16 wide from the 32 by 16 skin, so x = 100 - 16 = 84 and the down arrow sits
    // at y 84. The slider fills the 100 - 2 x 16 = 68 pixels between the arrows.
    Rect up = list->childFromID(1)->rect, down = list->childFromID(2)->rect, bar = list->slider->rect;
    EXPECT_EQ((std::vector<int>{up.x, up.y, down.x, down.y, bar.x, bar.y, bar.width, bar.height}),
              (std::vector<int>{84, 0, 84, 84, 84, 16, 16, 68}));
    // Removing the skin hides the arrows again.
    list->setSkinImage(nullptr);
    EXPECT_FALSE(list->childFromID(1)->visible);
}

TEST_F(ListBoxes, wheel_notches_scroll_ten_pixels_each)
{
    // The five-line item adds 65 pixels, making 195 in all and a range of 95, so offsets up to 50
    // are reachable.
    store.addItem("more\nlines\nhere\nand\nmore", -1, 0, 0, nullptr, -1, nullptr, nullptr);
    IGListBox* list = plain();
    list->scrollTo(40);
    // The wheel acts on the list under the mouse, so the pointer is placed inside it first.
    root.postMove({20, 20});
    struct Case {
        int32_t delta;
        int32_t offset;
    };
    // One notch of 120 moves 10 pixels, up for positive deltas. 120 takes 40 to 30, -240 takes 30
    // to 50, 60 moves half a notch to 45, and -1 rounds to no movement.
    for (const Case& c : {Case{120, 30}, Case{-240, 50}, Case{60, 45}, Case{-1, 45}}) {
        root.postWheel(c.delta);
        EXPECT_EQ(list->scrollOffset, c.offset) << c.delta;
    }
}

TEST_F(ListBoxes, releases_on_items_select_and_notify_with_double_clicks_by_the_clock)
{
    IGListBox* list = plain();
    click(list, {5, 15}, platform::keys::MouseLeft);  // item 1
    // A second click 0.3 seconds later on the same item counts as a double click, so the codes are
    // 10, 10 and 16.
    fakeNow += 0.3;
    click(list, {5, 15}, platform::keys::MouseLeft);
    EXPECT_EQ(selectionCodes(), (Codes{10, 10, 16}));
    EXPECT_EQ(list->getSelection(), 1);
    owner->codes.clear();
    fakeNow += 0.1;
    // Local y 30 and 45 fall in items 2 and 3 at 13 pixels a row; quick clicks on different items
    // stay single clicks.
    click(list, {5, 30}, platform::keys::MouseLeft);  // item 2
    fakeNow += 0.1;
    click(list, {5, 45}, platform::keys::MouseLeft);  // item 3
    EXPECT_EQ(selectionCodes(), (Codes{10, 10}));
    owner->codes.clear();
    click(list, {5, 60}, platform::keys::MouseRight);  // item 4 by the right button
    EXPECT_EQ(selectionCodes(), (Codes{13}));
    EXPECT_EQ(list->getSelection(), 4);
    // The right-button selection sends only 13 and leaves no mouse capture behind.
    EXPECT_EQ(root.capture, nullptr);
    // Five items remain, 65 pixels high, so local y 90 hits no item and the click sends nothing.
    store.removeItems(5, 9);
    owner->codes.clear();
    click(list, {5, 90}, platform::keys::MouseLeft);  // below the last item
    EXPECT_EQ(selectionCodes(), Codes{});
    EXPECT_EQ(root.capture, nullptr);
    // Selecting the same index again keeps the click time; another index clears it.
    list->lastClickTime = 5.0;
    list->setSelection(4);
    EXPECT_EQ(list->lastClickTime, 5.0);
    list->setSelection(2);
    EXPECT_EQ(list->lastClickTime, 0.0);
}

TEST_F(ListBoxes, a_drop_down_list_opens_on_the_header_and_picks_by_press_drag_release)
{
    // Header height 16 and no slider; the caption view is created afterwards, so it starts in
    // front of the list.
    auto* list = new IGListBox(20, owner, {10, 10, 100, 100}, 16, false);
    new IGCaptionView(21, owner, {0, 0, 5, 5}, "");  // a sibling in front
    list->setItemStore(&store);
    // Closed, the list shrinks to its 16-pixel header.
    list->setDropDownOpen(false);
    EXPECT_EQ(list->rect.height, 16);
    click(list, {5, 5}, platform::keys::MouseLeft);  // opens at the press, closes again at the release
    EXPECT_FALSE(list->isOpen);
    EXPECT_EQ(list->rect.height, 16);
    // A fresh press on the header opens the list to its full 100 pixels and raises it to the
    // owner's first child, ahead of the sibling.
    root.postMove({15, 15});
    root.postPress(platform::keys::MouseLeft);
    EXPECT_TRUE(list->isOpen);
    EXPECT_EQ(list->rect.height, 100);
    EXPECT_EQ(owner->firstChild, list);
    // Root y = list top 10 + header 16 + two 13-pixel rows + 3 lands in item 2, and dragging
    // selects as it goes.
    root.postDrag({15, 10 + 16 + 13 * 2 + 3});  // item 2
    EXPECT_EQ(list->getSelection(), 2);
    root.postDrag({15, 10 + 16 + 13 * 3 + 3});
    // Releasing over item 3 picks it, sends a single 10, closes the list and drops the capture.
    root.postRelease(platform::keys::MouseLeft);
    EXPECT_EQ(list->getSelection(), 3);
    EXPECT_EQ(selectionCodes(), (Codes{10}));
    EXPECT_FALSE(list->isOpen);
    EXPECT_EQ(root.capture, nullptr);
}

TEST_F(ListBoxes, the_wheel_over_a_closed_header_moves_the_selection_silently)
{
    store.removeItems(5, 9);
    auto* list = new IGListBox(20, owner, {10, 10, 100, 100}, 16, false);
    list->setItemStore(&store);
    list->setDropDownOpen(false);
    list->setSelection(3);
    root.postMove({15, 15});
    owner->codes.clear();
    // Over a closed header the wheel steps the selection one item per notch. 120 moves up from 3
    // to 2, and -600 moves five down but stops at the last index, 4. Neither sends a selection
    // code.
    root.postWheel(120);
    EXPECT_EQ(list->getSelection(), 2);
    root.postWheel(-600);
    EXPECT_EQ(list->getSelection(), 4);
    EXPECT_EQ(selectionCodes(), Codes{});
    // Without a store the wheel leaves the selection alone.
    list->setItemStore(nullptr);
    root.postWheel(120);
    EXPECT_EQ(list->getSelection(), 4);
}

TEST_F(ListBoxes, entering_and_leaving_notify_and_hover_changes_only_when_asked)
{
    IGListBox* list = plain();
    // Entering sends 11 and moving inside sends nothing. Leaving sends 12 and resets lastMouse.x
    // to -1.
    root.postMove({20, 20});
    list->drawList();
    root.postMove({20, 21});
    root.postMove({300, 300});
    EXPECT_EQ(owner->codes, (Codes{11, 12}));
    EXPECT_EQ(list->lastMouse.x, -1);
    owner->codes.clear();
    // With hover notification on, drawList sets hoveredItem, and a 14 follows only when that item
    // changes. Item 0 lies at local y 10 and item 2 at local y 30; the moves within item 0 add
    // nothing.
    list->setNotifyHover(true);
    root.postMove({20, 20});  // item 0 at local y 10
    list->drawList();
    EXPECT_EQ(list->hoveredItem, 0);
    root.postMove({20, 21});
    root.postMove({20, 22});
    root.postMove({20, 40});
    list->drawList();
    root.postMove({20, 41});
    EXPECT_EQ(owner->codes, (Codes{11, 14, 14}));
    EXPECT_EQ(list->notifiedHoverItem, 2);
}

TEST_F(ListBoxes, holding_an_arrow_scrolls_at_the_press_and_every_animation_step)
{
    IGListBox* list = plain(false);
    IGOwnerImageResource skin;
    skin.open(32, 16);
    list->setSkinImage(&skin);
    // The 14-line item brings the total to 130 + 182 = 312, far past the 100-pixel view.
    store.addItem("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn", -1, 0, 0, nullptr, -1, nullptr, nullptr);
    list->scrollBy(0);
    root.time = 10.0;
    // Root (100, 100) is local (90, 90), inside the 16-pixel down arrow at (84, 84).
    root.postMove({10 + 90, 10 + 90});  // the down arrow at (84, 84)
    // The press scrolls 10 at once; repaints while the button is held add steps by root.time,
    // reaching 40 by 10.35.
    root.postPress(platform::keys::MouseLeft);
    EXPECT_EQ(list->scrollOffset, 10);
    root.time = 10.35;
    root.postRepaint();
    EXPECT_EQ(list->scrollOffset, 40);
    // After the release a later repaint adds nothing, and animRate is back to 0.
    root.postRelease(platform::keys::MouseLeft);
    root.time = 11.0;
    root.postRepaint();
    EXPECT_EQ(list->scrollOffset, 40);
    EXPECT_EQ(list->animRate, 0);
}

TEST_F(ListBoxes, drawing_drops_a_selection_past_the_end_and_pulls_the_offset_back_after_removals)
{
    IGListBox* list = plain();
    // The first draw sees ten items; the draw after the removals is the one that brings the state
    // back in range.
    list->drawList();
    list->scrollTo(30);
    list->setSelection(7);
    // Five items remain, 65 pixels, less than the view. The next draw drops selection 7, returns
    // the offset to 0 and records the count of 5.
    store.removeItems(5, 9);
    list->drawList();
    EXPECT_EQ(list->getSelection(), -1);
    EXPECT_EQ(list->scrollOffset, 0);
    EXPECT_EQ(list->knownItemCount, 5);
    EXPECT_EQ(list->hoveredItem, -1);  // the mouse is not over the list
}

} // namespace
