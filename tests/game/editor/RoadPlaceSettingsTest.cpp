/*
 * Tests the road tool's settings panel, which the editor environment opens when the Roads tool is
 * selected. The first test drives the two mode buttons through onNotify and finds that only code 2
 * switches the pressed button; codes 1, 4 and 5 change nothing. The second shows that the panel's
 * position survives closing and reopening, that the mode comes back as the set button, and that
 * deleting the panel clears the environment's pointer to it and hides the status bar's tool icon.
 */
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/tools/road/RoadPlaceSettings.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"

#include <gtest/gtest.h>

namespace {

// Members are built before the constructor body runs and destroyed after the destructor body, so
// the packed data and the view root exist for the whole life of the editor environment.
struct RoadPanel : testing::Test {
    RoadPanel()
    {
        editorScreenRect = Rect{0, 0, 1024, 768};
        createEditorEnvironment();
    }
    ~RoadPanel() override
    {
        shutdownEditorEnvironment();
        // The reopen test moves the panel and expects the move to outlast the environment, so this
        // global is reset to the size that test expects for the next test.
        roadPanelRect = Rect{100, 100, 200, 150};
        editorScreenRect = Rect{};
    }
    RoadPlaceSettings* open()
    {
        // Selecting the tool creates the panel; the test reads it back through the environment
        // rather than constructing it.
        selectEditorTool(EditorTool::Roads);
        return editorEnvironment->roadPanel;
    }
    static IGButton* button(RoadPlaceSettings* panel, int32_t id)
    {
        return dynamic_cast<IGButton*>(panel->root->childFromID(id));
    }

    PackedSampleData data;
    IGViewEnvironment root{{0, 0, 1024, 768}};
};

TEST_F(RoadPanel, the_two_buttons_switch_the_mode_on_clicks_only)
{
    RoadPlaceSettings* panel = open();
    ASSERT_NE(panel, nullptr);
    IGButton* set = button(panel, RoadPlaceSettings::SetId);
    IGButton* remove = button(panel, RoadPlaceSettings::RemoveId);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(set->checked);
    EXPECT_FALSE(remove->checked);
    // Each step: sender, code, then whether "set" and "remove" show pressed.
    const struct {
        int32_t sender, code;
        bool set, remove;
    } steps[] = {{RoadPlaceSettings::RemoveId, 1, true, false}, {RoadPlaceSettings::RemoveId, 4, true, false},
                 {RoadPlaceSettings::RemoveId, 2, false, true}, {RoadPlaceSettings::RemoveId, 2, false, true},
                 {RoadPlaceSettings::SetId, 5, false, true},    {RoadPlaceSettings::SetId, 2, true, false}};
    for (const auto& s : steps) {
        // The sender passed is the button object itself, picked by the id in the step.
        panel->onNotify(s.sender == RoadPlaceSettings::SetId ? set : remove, s.code);
        EXPECT_EQ(set->checked, s.set) << s.sender << " " << s.code;
        EXPECT_EQ(remove->checked, s.remove) << s.sender << " " << s.code;
    }
}

TEST_F(RoadPanel, reopens_where_it_was_left_in_building_mode)
{
    RoadPlaceSettings* panel = open();
    // Code 2 puts the panel into remove mode before it is closed, so the reopen can show whether
    // the mode persists.
    panel->onNotify(button(panel, RoadPlaceSettings::RemoveId), 2);
    panel->rect.x = 300;
    panel->rect.y = 40;
    // Switching to another tool closes the road panel and nulls the environment's pointer.
    selectEditorTool(EditorTool::Eraser);
    EXPECT_EQ(editorEnvironment->roadPanel, nullptr);
    panel = open();
    EXPECT_EQ(panel->rect, (Rect{300, 40, 200, 150}));
    EXPECT_TRUE(button(panel, RoadPlaceSettings::SetId)->checked);
    EXPECT_FALSE(button(panel, RoadPlaceSettings::RemoveId)->checked);
    // Deleting the panel directly must also detach it from the environment, as the next two checks
    // require.
    delete panel;
    EXPECT_EQ(editorEnvironment->roadPanel, nullptr);
    EXPECT_FALSE(editorEnvironment->statusBar->toolIcon->visible);
}

} // namespace
