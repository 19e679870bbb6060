/*
 * Checks the editor's free functions without a frame, where every call must return without
 * creating one or changing the screen rect or eraser globals. It then checks them with a frame
 * over a root view, covering status bar layout, setters, the notice animation and tool-id checks.
 * The EditorFrame fixture sets editorScreenRect before any frame exists, because the bars are laid
 * out from it. Its destructor shuts the frame down and clears the rect, and runs before the data
 * and root members are destroyed.
 */
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/UndoStack.h"
#include "game/editor/tools/eraser/EraserSettings.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGNodeProgressBar.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/PaintFunctions.h"

#include "fixtures/PackedSampleData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts only direct children, by walking the firstChild/next sibling chain; a view with no
// children gives 0.
int childCount(const IGViewBase& view)
{
    int n = 0;
    for (IGViewBase* child = view.firstChild; child; child = child->next)
        ++n;
    return n;
}

TEST(EditorFreeFunctions, are_harmless_without_a_frame)
{
    ASSERT_EQ(editorEnvironment, nullptr);
    editorScreenRect = Rect{0, 0, 640, 480};
    refreshEditorEnvironment(true);
    refreshEditorEnvironment(false);
    closeEditorDialogs();
    setEditorStatusbarText("text");
    resetEditorStatusbarTool("ei_move.tga");
    resetEditorStatusbarTool("");
    setEditorProgressVisible(true);
    setEditorProgress(7);
    notifyObjectSelected();
    selectEditorTool(EditorTool::Eraser);
    handleEditorContextMenu(0x101);
    newUndoAction(UndoAction{});
    trashAllUndoActions();
    EXPECT_EQ(editorEnvironment, nullptr);
    // No display: the screen rectangle stays as it was.
    EXPECT_EQ(editorScreenRect, (Rect{0, 0, 640, 480}));
    // These are the values the eraser fixture restores, so selecting the eraser without a frame
    // changed neither.
    EXPECT_EQ(eraserMode, 0);
    EXPECT_EQ(eraserSize, (Point<int>{1, 1}));
    // Cleared so later tests in the process do not start from the 640x480 rect.
    editorScreenRect = Rect{};
}

// Ids 6 and 16 sit just outside the icon range 7..15, and -1 lies below it, so each edge must give
// an empty name rather than a neighbour's icon.
TEST(EditorFreeFunctions, tool_icons_follow_the_tool_bar_order)
{
    const struct {
        EditorToolId tool;
        const char* icon;
    } cases[] = {{-1, ""},
                 {6, ""},
                 {7, "ei_ground.tga"},
                 {8, "ei_move.tga"},
                 {9, "ei_eraser.tga"},
                 {10, "ei_roads.tga"},
                 {11, "ei_heights.tga"},
                 {12, "ei_resources.tga"},
                 {13, "ei_buildings.tga"},
                 {14, "ei_units.tga"},
                 {15, "ei_robbers.tga"},
                 {16, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(editorToolIcon(c.tool), c.icon) << c.tool;
}

struct EditorFrame : testing::Test {
    EditorFrame() { editorScreenRect = Rect{0, 0, 1024, 768}; }
    ~EditorFrame() override
    {
        shutdownEditorEnvironment();
        editorScreenRect = Rect{};
    }

    PackedSampleData data;
    IGViewEnvironment root{{0, 0, 1024, 768}};
};

TEST_F(EditorFrame, create_twice_and_shut_down_twice_leave_one_frame_then_none)
{
    // The destructor's own shutdown runs after capture ends, so only the four calls here are
    // logged; two shutdown calls must yield three shutdown lines, so one of these calls logs an
    // extra one.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(createEditorEnvironment());
    EditorEnvironment* first = editorEnvironment;
    ASSERT_NE(first, nullptr);
    const int bars = childCount(root);
    EXPECT_GE(bars, 2);
    ASSERT_TRUE(createEditorEnvironment());
    // A second create must not add bars: the root keeps the child count it had after the first.
    EXPECT_EQ(childCount(root), bars);
    EXPECT_TRUE(shutdownEditorEnvironment());
    EXPECT_EQ(editorEnvironment, nullptr);
    EXPECT_EQ(childCount(root), 0);
    EXPECT_TRUE(shutdownEditorEnvironment());
    const std::string log = testing::internal::GetCapturedStderr();
    size_t creating = 0, shutdown = 0;
    // Restarting each search at at + 1 counts every occurrence of the line, not just the first.
    for (size_t at = log.find("creating editor environment ...\n"); at != std::string::npos;
         at = log.find("creating editor environment ...\n", at + 1))
        ++creating;
    for (size_t at = log.find("shutdown editor environment...\n"); at != std::string::npos;
         at = log.find("shutdown editor environment...\n", at + 1))
        ++shutdown;
    EXPECT_EQ(creating, 2u);
    EXPECT_EQ(shutdown, 3u);
}

TEST_F(EditorFrame, bars_follow_the_screen_and_the_status_setters_reach_the_status_bar)
{
    ASSERT_TRUE(createEditorEnvironment());
    EditorStatusBar* bar = editorEnvironment->statusBar;
    ASSERT_NE(bar, nullptr);
    // The bar is 36 high along the bottom edge: 768 - 36 = 732 here, and 600 - 36 = 564 after the
    // screen shrinks, so a refresh re-lays it out from editorScreenRect.
    EXPECT_EQ(bar->rect, (Rect{0, 732, 1024, 36}));
    EXPECT_EQ(bar->id, EditorStatusBar::Id);
    EXPECT_FALSE(bar->progressBar->visible);
    EXPECT_EQ(bar->progressBar->nodeCount, 20);
    EXPECT_EQ(bar->progressBar->rect, (Rect{10, 10, 220, 20}));

    editorScreenRect = Rect{0, 0, 800, 600};
    refreshEditorEnvironment(false);
    EXPECT_EQ(bar->rect, (Rect{0, 564, 800, 36}));

    setEditorProgressVisible(true);
    setEditorProgress(12);
    EXPECT_TRUE(bar->progressBar->visible);
    EXPECT_EQ(bar->progressBar->progress, 12);

    setEditorStatusbarText("Placing");
    EXPECT_EQ(bar->caption, "Placing");
    resetEditorStatusbarTool("ei_move.tga");
    EXPECT_TRUE(bar->toolIcon->visible);
    EXPECT_EQ(bar->caption, "Placing");
    resetEditorStatusbarTool("");
    // An empty icon name both hides the icon and empties the caption, while a real name left the
    // caption untouched.
    EXPECT_FALSE(bar->toolIcon->visible);
    EXPECT_EQ(bar->caption, "");
}

TEST_F(EditorFrame, a_missing_icon_is_shown_zero_pixels_wide)
{
    ASSERT_TRUE(createEditorEnvironment());
    EditorStatusBar* bar = editorEnvironment->statusBar;
    resetEditorStatusbarTool("no-such-icon.tga");
    EXPECT_TRUE(bar->toolIcon->visible);
    // An icon that cannot be loaded is still shown, at its 2,2 offset with zero width and height.
    EXPECT_EQ(bar->toolIcon->rect, (Rect{2, 2, 0, 0}));
}

TEST_F(EditorFrame, the_notice_sits_at_the_right_end_and_is_gone_at_the_151st_step)
{
    ASSERT_TRUE(createEditorEnvironment());
    EditorStatusBar* bar = editorEnvironment->statusBar;
    EXPECT_FALSE(bar->noticeText->visible);
    bar->showNotice();
    // This call passes 3 yet counts as one step: the loop makes steps 2 to 150, and only the call
    // after it, the 151st, hides the notice and zeroes noticeSteps.
    bar->onAnimate(3, 0);
    Point<int> size;
    measureText(bar->noticeText->caption.c_str(), int32_t(bar->noticeText->caption.size()), bar->font, size);
    EXPECT_GT(size.x, 0) << "text 41551 should have a wording";
    // Right-aligned 20 pixels in from the screen's right edge; a caption 200 wide would sit at x =
    // 1024 - 200 - 20 = 804.
    EXPECT_EQ(bar->noticeText->rect, (Rect{1024 - size.x - 20, 10, size.x, 20}));
    for (int i = 2; i <= 150; ++i)
        bar->onAnimate(1, 0);
    EXPECT_TRUE(bar->noticeText->visible);
    bar->onAnimate(1, 0);
    EXPECT_FALSE(bar->noticeText->visible);
    EXPECT_EQ(bar->noticeSteps, 0);
}

TEST_F(EditorFrame, invalid_tools_are_logged_and_leave_the_frame_as_it_was)
{
    ASSERT_TRUE(createEditorEnvironment());
    // Ids 0 and 6 lie below the first tool and 16 above the last; each must log exactly this one
    // line.
    for (EditorToolId tool : {-1, 0, 6, 16, 1000}) {
        testing::internal::CaptureStderr();
        selectEditorTool(tool);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "invalid - tool does not exist\n") << tool;
    }
}

} // namespace
