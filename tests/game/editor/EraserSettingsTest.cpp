/*
 * Drives the eraser settings panel through a real editor frame. Its two lists write the
 * process-wide eraserMode and eraserSize, and its position goes into eraserPanelRect, so the next
 * panel opens from them. The EraserPanel fixture creates the frame in its constructor, and open()
 * reaches the panel only by selecting the eraser tool. The destructor shuts the frame down and
 * then restores those globals and the screen rect, since they outlive every frame.
 */
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/tools/eraser/EraserSettings.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct EraserPanel : testing::Test {
    EraserPanel()
    {
        editorScreenRect = Rect{0, 0, 1024, 768};
        createEditorEnvironment();
        // Kept so the destructor can undo a place that a moved, closed panel writes back.
        savedRect = eraserPanelRect;
    }
    ~EraserPanel() override
    {
        shutdownEditorEnvironment();
        eraserPanelRect = savedRect;
        eraserMode = 0;
        eraserSize = Point<int>{1, 1};
        editorScreenRect = Rect{};
    }
    EraserSettings* open()
    {
        selectEditorTool(EditorTool::Eraser);
        return editorEnvironment->eraserPanel;
    }

    PackedSampleData data;
    IGViewEnvironment root{{0, 0, 1024, 768}};
    Rect savedRect;
};

TEST_F(EraserPanel, lists_set_the_process_wide_choices)
{
    EraserSettings* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rect, (Rect{100, 100, 225, 140}));
    EXPECT_EQ(panel->eraseModeItems->getItemCount(), 5);
    // Each list has its caption from the string table right above it.
    for (const auto& [caption, list, text] :
         {std::tuple{panel->modeCaption, panel->eraseModeList, "What to erase"},
          std::tuple{panel->sizeCaption, panel->eraserSizeList, "Size"}}) {
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->caption, text);
        EXPECT_EQ(caption->rect.x, list->rect.x);
        EXPECT_LE(caption->rect.y + caption->rect.height, list->rect.y);
        EXPECT_GE(caption->rect.y, panel->titleHeight);
    }
    EXPECT_EQ(panel->eraserSizeItems->getItemCount(), 6);
    EXPECT_TRUE(editorEnvironment->statusBar->toolIcon->visible);
    // Each step: list id, selection, then the mode and size it leaves.
    const struct {
        int32_t list;
        int32_t selection;
        int32_t mode;
        int32_t size;
    } steps[] = {{31, 2, 0, 3}, {30, 3, 3, 3}, {31, 5, 3, 6}, {30, -1, -1, 6}, {31, -1, -1, 0}, {30, 4, 4, 0}};
    for (const auto& s : steps) {
        // In this test id 30 picks the mode list and 31 the size list.
        IGListBox* list = s.list == 30 ? panel->eraseModeList : panel->eraserSizeList;
        list->setSelection(s.selection);
        panel->onNotify(list, 10);
        EXPECT_EQ(eraserMode, s.mode) << s.list << " " << s.selection;
        EXPECT_EQ(eraserSize, (Point<int>{s.size, s.size})) << s.list << " " << s.selection;
    }
    // Other codes change nothing.
    panel->eraserSizeList->setSelection(1);
    panel->onNotify(panel->eraserSizeList, 2);
    // Selection 1 would have given size 2; it stays at the 0 left by the last step.
    EXPECT_EQ(eraserSize, (Point<int>{0, 0}));
}

TEST_F(EraserPanel, reopens_where_it_was_left_with_the_last_choices)
{
    EraserSettings* panel = open();
    panel->eraserSizeList->setSelection(2);
    panel->onNotify(panel->eraserSizeList, 10);
    panel->eraseModeList->setSelection(3);
    panel->onNotify(panel->eraseModeList, 10);
    panel->rect.x = 321;
    panel->rect.y = 123;
    // An id below the first tool closes the panel, which stores its moved rect in eraserPanelRect;
    // reopening then restores the rect and both selections from the globals.
    selectEditorTool(EditorTool::First - 1);
    EXPECT_EQ(editorEnvironment->eraserPanel, nullptr);
    EXPECT_FALSE(editorEnvironment->statusBar->toolIcon->visible);
    EXPECT_EQ(eraserPanelRect, (Rect{321, 123, 225, 140}));
    panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rect, (Rect{321, 123, 225, 140}));
    EXPECT_EQ(panel->eraseModeList->getSelection(), 3);
    // Size selection 2 went out as eraserSize 3x3 and comes back as selection 2.
    EXPECT_EQ(panel->eraserSizeList->getSelection(), 2);
}

TEST_F(EraserPanel, choosing_the_tool_twice_gives_a_fresh_panel_and_deleting_it_empties_the_slot)
{
    EraserSettings* first = open();
    ASSERT_NE(first, nullptr);
    EraserSettings* second = open();
    ASSERT_NE(second, nullptr);
    // Deleting the panel directly must empty the frame's slot, so the two closeEditorDialogs calls
    // find nothing left to delete.
    delete second;
    EXPECT_EQ(editorEnvironment->eraserPanel, nullptr);
    closeEditorDialogs();
    closeEditorDialogs();
}

} // namespace
