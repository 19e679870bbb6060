// The frame's roads tool on the editor the start lines bring up: its panel
// runs a road placing state on the editor's map view and switches it.
#include "fixtures/StartedEditor.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/road/IGRoadPlaceMapViewState.h"
#include "game/editor/tools/road/RoadPlaceSettings.h"
#include "game/state/EIGMapView.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGImage.h"

#include <gtest/gtest.h>

namespace {

TEST_F(StartedEditorState, the_roads_tool_lays_and_removes_roads_through_its_placing_state)
{
    ASSERT_NE(editorEnvironment, nullptr);
    EIGMapView* view = state->getMapView();
    ASSERT_NE(view, nullptr);
    selectEditorTool(EditorTool::Roads);
    RoadPlaceSettings* panel = editorEnvironment->roadPanel;
    ASSERT_NE(panel, nullptr);
    auto* road = dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState());
    ASSERT_NE(road, nullptr);
    EXPECT_FALSE(road->removeMode);

    auto* remove = dynamic_cast<IGButton*>(panel->root->childFromID(RoadPlaceSettings::RemoveId));
    auto* set = dynamic_cast<IGButton*>(panel->root->childFromID(RoadPlaceSettings::SetId));
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(set, nullptr);
    panel->onNotify(remove, 2);
    EXPECT_TRUE(road->removeMode);
    panel->onNotify(set, 2);
    EXPECT_FALSE(road->removeMode);

    // Another tool ends the road state.
    selectEditorTool(EditorTool::Eraser);
    EXPECT_EQ(dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState()), nullptr);
}

} // namespace
