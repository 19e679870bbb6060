/*
 * Exercises the editor dialog base on a 640 x 480 frame whose menu, tool and status bars the
 * fixture builds and makes the current editor environment. The tests check where the title buttons
 * go, how a modal dialog deactivates the bars, closing on a release over the close button,
 * clamping of moves to the screen, rolling up when minimised, behaviour without a frame, and the
 * button pictures from the sample data. All input goes through the root view as move, press, drag
 * and release, so every hit comes from the root's own routing.
 */
#include "game/dialogs/EditorDialogBase.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "functional/render/SurfaceDesc.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

// The editor frame of a 640 x 480 screen with its three bars.
class DialogBase : public testing::Test {
protected:
    DialogBase()
    {
        // Dialogs clamp their moves to this rectangle; the destructor empties it again.
        editorScreenRect = Rect{0, 0, 640, 480};
        frame.menuBar = new EditorMenuBar(1, &root, {0, 0, 640, 20});
        frame.toolBar = new EditorToolBar({0, 20, 640, 30}, &frame);
        frame.statusBar = new EditorStatusBar({0, 460, 640, 20}, &frame);
        // The global editor environment points at the fixture's frame and is cleared in the
        // destructor, so it never outlives the frame.
        editorEnvironment = &frame;
    }
    ~DialogBase() override
    {
        editorEnvironment = nullptr;
        editorScreenRect = Rect{};
    }
    bool barsActive() const
    {
        // The menu bar's state is the answer, and the other two bars are expected to agree with
        // it.
        bool menu = frame.menuBar->active;
        EXPECT_EQ(frame.toolBar->active, menu);
        EXPECT_EQ(frame.statusBar->active, menu);
        return menu;
    }
    void press(Point<int> at, int32_t code = platform::keys::MouseLeft)
    {
        root.postMove(at);
        root.postPress(code);
    }
    void release(Point<int> at, int32_t code = platform::keys::MouseLeft)
    {
        // The drag goes to the release point before the release, so a release somewhere else also
        // moves the dialog.
        root.postDrag(at);
        root.postRelease(code);
    }
    bool alive(IGViewBase* view) const
    {
        // A deleted dialog no longer appears among the root's children.
        for (IGViewBase* child = root.firstChild; child; child = child->next)
            if (child == view)
                return true;
        return false;
    }

    IGViewEnvironment root{{0, 0, 640, 480}};
    EditorEnvironment frame;
};

TEST_F(DialogBase, construction_places_title_buttons_and_sets_modality)
{
    auto* dialog = new EditorDialogBase(9, &root, {100, 50, 300, 200}, "Title", true, true);
    EXPECT_FALSE(barsActive());
    // On a 300-wide dialog the close button starts at 266 and ends at 297, 3 pixels from the right
    // edge, and the minimise button sits 32 pixels to its left at 234.
    EXPECT_EQ(dialog->minimizeRect, (Rect{234, 2, 31, 32}));
    EXPECT_EQ(dialog->closeRect, (Rect{266, 2, 31, 32}));
    EXPECT_EQ(dialog->childFromID(4), dialog->minimizeButton);
    EXPECT_EQ(dialog->childFromID(5), dialog->closeButton);
    EXPECT_TRUE(dialog->closeButton->visible);
    // A non-modal panel leaves the bars active, and its close button is hidden and its minimise
    // button inactive.
    auto* panel = new EditorDialogBase(10, &root, {0, 0, 100, 100}, "Panel", false, false);
    EXPECT_TRUE(barsActive());
    EXPECT_FALSE(panel->closeButton->visible);
    EXPECT_FALSE(panel->minimizeButton->active);
    // Deleting the panel leaves the bars active, and deleting the modal dialog gives them back.
    delete panel;
    EXPECT_TRUE(barsActive());
    delete dialog;
    EXPECT_TRUE(barsActive());
}

TEST_F(DialogBase, a_release_in_the_close_button_deletes_the_dialog_also_after_a_drag)
{
    auto* dialog = new EditorDialogBase(9, &root, {100, 50, 300, 200}, "Title", true, true);
    // The offset (270, 10) falls inside the close rectangle, 266..297 by 2..34, and so does the
    // release at (271, 11).
    press({100 + 270, 50 + 10});
    release({100 + 271, 50 + 11});
    EXPECT_FALSE(alive(dialog));
    EXPECT_TRUE(barsActive());

    dialog = new EditorDialogBase(9, &root, {100, 50, 300, 200}, "Title", true, true);
    press({370, 60});
    root.postDrag({320, 100});
    // Dragging by (-50, +40) moves the dialog to (50, 90); the release at (320, 100) is then
    // offset (270, 10) from it, again over the close button, so the dialog is deleted.
    EXPECT_EQ(dialog->rect, (Rect{50, 90, 300, 200}));
    release({320, 100});
    EXPECT_FALSE(alive(dialog));

    dialog = new EditorDialogBase(9, &root, {100, 50, 300, 200}, "Title", true, true);
    dialog->fixedPosition = true;
    press({370, 60});
    // A fixed dialog does not move, so the release lands at offset (220, 50), away from the close
    // button, and the dialog survives.
    release({320, 100});
    EXPECT_TRUE(alive(dialog));
    EXPECT_EQ(dialog->rect, (Rect{100, 50, 300, 200}));

    auto* plain = new EditorDialogBase(8, &root, {100, 300, 300, 100}, "Plain", true, false);
    press({370, 310});
    release({370, 310});
    // Without title buttons the same spot neither closes nor minimises.
    EXPECT_TRUE(alive(plain));
    EXPECT_FALSE(plain->minimized);
}

TEST_F(DialogBase, moves_are_clamped_with_the_right_and_bottom_limits_winning)
{
    auto* wide = new EditorDialogBase(9, &root, {0, 0, 700, 100}, "Wide", true, false);
    press({10, 10});
    release({20, 10});
    // The 700-wide dialog dragged right by 10 is clamped to 640 - 700 = -60, because the right
    // limit wins over the left one at 0.
    EXPECT_EQ(wide->rect, (Rect{-60, 0, 700, 100}));
    auto* dialog = new EditorDialogBase(9, &root, {100, 100, 200, 100}, "Small", true, false);
    press({110, 110});
    release({10, 10});
    // A drag by (-100, -100) stops at the top-left corner.
    EXPECT_EQ(dialog->rect, (Rect{0, 0, 200, 100}));
    press({10, 10});
    release({630, 470});
    // A drag by (+620, +460) from (0, 0) is clamped to 640 - 200 = 440 and 480 - 100 = 380.
    EXPECT_EQ(dialog->rect, (Rect{440, 380, 200, 100}));
}

TEST_F(DialogBase, minimising_rolls_up_and_gives_the_input_back_restoring_makes_modal)
{
    auto* dialog = new EditorDialogBase(9, &root, {100, 50, 300, 200}, "Title", false, true);
    EXPECT_TRUE(barsActive());
    // The offset (240, 5) falls on the minimise button, which rolls the dialog up to 36 high,
    // shows its title as the hint and gives the bars back even though the dialog is modal.
    press({100 + 240, 50 + 5});
    EXPECT_TRUE(dialog->minimized);
    EXPECT_EQ(dialog->rect, (Rect{100, 50, 300, 36}));
    EXPECT_EQ(dialog->hint, "Title");
    EXPECT_TRUE(barsActive());
    root.postRelease(platform::keys::MouseLeft);
    press({150, 60});
    release({150, 460});
    // Dragged to y 450, the rolled-up dialog is clamped to 480 - 36 = 444.
    EXPECT_EQ(dialog->rect, (Rect{100, 444, 300, 36}));
    press({100 + 240, 444 + 5});
    EXPECT_FALSE(dialog->minimized);
    // Restoring brings back the rectangle from before minimising, not the moved one, makes the
    // dialog modal again and clears the hint.
    EXPECT_EQ(dialog->rect, (Rect{100, 50, 300, 200}));
    EXPECT_TRUE(dialog->modal);
    EXPECT_FALSE(barsActive());
    EXPECT_EQ(dialog->hint, "");
}

TEST_F(DialogBase, without_the_editor_frame_nothing_breaks)
{
    editorEnvironment = nullptr;
    // Making it non-modal, minimising and closing all work with no frame; the fixture's bars are
    // not the environment then, so they stay active.
    auto* dialog = new EditorDialogBase(9, &root, {100, 50, 300, 200}, "Title", true, true);
    dialog->setModal(false);
    press({100 + 240, 50 + 5});
    EXPECT_TRUE(dialog->minimized);
    root.postRelease(platform::keys::MouseLeft);
    press({100 + 270, 50 + 10});
    release({100 + 270, 50 + 10});
    EXPECT_FALSE(alive(dialog));
    EXPECT_TRUE(barsActive());
}

TEST_F(DialogBase, the_title_buttons_show_their_pictures_from_the_sample_data)
{
    PackedSampleData data;
    // Pictures asked for while no data was mounted are cached as missing.
    clearImageCache();
    auto* dialog = new EditorDialogBase(9, &root, {100, 50, 300, 200}, "Title", false, true);
    for (IGImage* button : {dialog->minimizeButton, dialog->closeButton}) {
        ASSERT_NE(button->image, nullptr);
        SurfaceDesc desc;
        EXPECT_TRUE(button->image->getInfo(desc));
        EXPECT_EQ(desc.width, 31);
        EXPECT_EQ(desc.height, 32);
    }
    delete dialog;
}

} // namespace
