/*
 * Checks a captioned button's mouse handling through posted environment events and the codes it
 * sends to a recording parent. A left press sends 1 and its release 3, with 2 only when the
 * release lands inside; hover and leave send 4 and 5, and the right button sends 7. The tests also
 * cover toggle and tab-style checking, buttons without an id, and parents that delete the button
 * from any notification. Moves and drags over a child button are kept from reaching its holder.
 */
#include "ProbeView.h"

#include "game/ui/IGButton.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

using Codes = std::vector<int32_t>;

class Buttons : public testing::Test {
protected:
    Buttons()
    {
        parent = new NotingParent(&root);
        button = new IGButton(9, parent, {100, 100, 40, 20}, "OK");
    }
    // Moves first so that the button is the hover view that receives the press.
    void pressAt(Point<int> p, int32_t key)
    {
        root.postMove(p);
        root.postPress(key);
    }
    IGViewEnvironment root{{0, 0, 300, 300}};
    NotingParent* parent;
    IGButton* button;
};

TEST_F(Buttons, press_and_release_inside_or_at_the_right_edge_by_kind)
{
    struct Case {
        bool toggle;
        bool actAsTab;
        bool releaseInside;
        bool checkedAfterPress;
        bool checkedAfterRelease;
        Codes codes;
    };
    const Case cases[] = {
        {false, false, true, false, false, {1, 3, 2}},
        {false, false, false, false, false, {1, 3}},
        {true, false, true, false, true, {1, 3, 2}},
        {true, false, false, false, false, {1, 3}},
        {true, true, true, true, true, {1, 3, 2}},
        {true, true, false, true, false, {1, 3}},
        {false, true, true, false, false, {1, 3, 2}},
        {false, true, false, false, false, {1, 3}},
    };
    // Keeps only the click codes 1 to 3, dropping the hover and leave codes the parent also
    // records.
    auto clicks = [&] {
        Codes out;
        for (int32_t code : parent->codes)
            if (code >= 1 && code <= 3)
                out.push_back(code);
        return out;
    };
    for (const Case& c : cases) {
        // One button serves all cases, so its kind is set, checked is reset and the recorded codes
        // are cleared each time.
        button->toggle = c.toggle;
        button->actAsTab = c.actAsTab;
        button->checked = false;
        parent->codes.clear();
        pressAt({110, 110}, platform::keys::MouseLeft);
        EXPECT_TRUE(button->state);
        EXPECT_EQ(root.capture, button);
        // Only a toggle that acts as a tab is checked on the press itself. A plain toggle changes
        // on an inside release, and a tab toggle released outside is unchecked again.
        EXPECT_EQ(button->checked, c.checkedAfterPress);
        // (width, 0) in the button's coordinates lies outside.
        root.postDrag(c.releaseInside ? Point<int>{139, 119} : Point<int>{140, 100});
        root.postRelease(platform::keys::MouseLeft);
        EXPECT_FALSE(button->state);
        EXPECT_EQ(root.capture, nullptr);
        EXPECT_EQ(button->checked, c.checkedAfterRelease) << c.toggle << c.actAsTab << c.releaseInside;
        EXPECT_EQ(clicks(), c.codes) << c.toggle << c.actAsTab << c.releaseInside;
    }
}

TEST_F(Buttons, hover_leave_right_press_and_other_keys)
{
    root.postMove({110, 110});
    // The right button sends 7 but never sets the pressed state.
    root.postPress(platform::keys::MouseRight);
    root.postRelease(platform::keys::MouseRight);
    root.postMove({10, 10});
    EXPECT_EQ(parent->codes, (Codes{4, 7, 5}));
    EXPECT_FALSE(button->state);
    // A release while another view holds the capture only goes up to the parent.
    button->state = true;
    root.setCapture(parent);
    button->onRelease({1, 1}, platform::keys::MouseLeft);
    EXPECT_TRUE(button->state);
}

TEST_F(Buttons, a_button_without_id_changes_state_silently_and_set_active_clears_it)
{
    // With id -1 the toggle still flips, but nothing is sent to the parent.
    button->id = -1;
    button->toggle = true;
    pressAt({110, 110}, platform::keys::MouseLeft);
    root.postRelease(platform::keys::MouseLeft);
    EXPECT_TRUE(parent->codes.empty());
    EXPECT_TRUE(button->checked);
    button->setActive(false);
    EXPECT_FALSE(button->checked);
    EXPECT_FALSE(button->active);
}

TEST_F(Buttons, a_parent_may_delete_the_button_on_any_of_its_codes)
{
    for (int32_t code : {1, 2, 3, 4, 5, 7}) {
        // Each pass builds a new button when the previous one was deleted, then runs a full hover,
        // press, release, leave and repaint so that every code gets sent.
        if (!button)
            button = new IGButton(9, parent, {100, 100, 40, 20}, "OK");
        button->toggle = true;
        parent->deleteOn = code;
        parent->codes.clear();
        IGViewBase* watched = button;
        ViewLifeGuard life(watched);
        root.postMove({10, 10});
        pressAt({110, 110}, code == 7 ? platform::keys::MouseRight : platform::keys::MouseLeft);
        root.postRelease(code == 7 ? platform::keys::MouseRight : platform::keys::MouseLeft);
        root.postMove({10, 10});
        root.postRepaint();
        // The deleting code is the last one recorded, so a deleted button sends nothing more, and
        // the capture it held is released.
        EXPECT_FALSE(life.alive()) << code;
        EXPECT_EQ(parent->codes.back(), code);
        button = nullptr;
        EXPECT_EQ(root.capture, nullptr);
    }
}

TEST_F(Buttons, moves_and_drags_over_a_button_never_reach_its_parent)
{
    struct Counting : IGCaptionView {
        using IGCaptionView::IGCaptionView;
        bool onMove(const Point<int>&) override { return ++moves, true; }
        bool onDrag(const Point<int>&) override { return ++moves, true; }
        int moves = 0;
    };
    // moves counts both onMove and onDrag calls on the holder.
    auto* holder = new Counting(2, &root, {0, 0, 100, 100}, "");
    new IGButton(3, holder, {10, 10, 20, 20}, "");
    root.postMove({15, 15});
    root.postDrag({16, 16});
    // Over the child button neither the move nor the drag bubbles up; only the move at (50, 50)
    // over the holder itself is counted.
    EXPECT_EQ(holder->moves, 0);
    root.postMove({50, 50});
    EXPECT_EQ(holder->moves, 1);
}

} // namespace
