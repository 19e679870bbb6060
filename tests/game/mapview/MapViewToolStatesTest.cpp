/*
 * Tests of the move tool and the object eraser, which each sit over the view's bottom state.
 * StateRig, built on ToolRig, routes the editor's eraser size and filter queries to static fields
 * that a test can change between calls. Each test starts a tool with startObjectDragDrop or
 * startObjectEraser, drives it with clicks and drags, and checks object cells and OnMap flags, the
 * selection, undo records, refreshes and the painter's placing size.
 */
#include "game/editor/tools/eraser/EraserMapViewState.h"
#include "game/editor/tools/move/ODragDropMapViewState.h"

#include "ToolRig.h"
#include "game/core/ConsoleFlags.h"
#include "game/editor/tools/eraser/ObjectEraserTool.h"
#include "game/ui/MouseAnimation.h"

#include <gtest/gtest.h>

using namespace mapview;

namespace {

struct StateRig : ToolRig {
    // These are static because the query lambdas capture nothing; the constructor resets them so
    // values set in one test do not carry into the next.
    static inline Point<int> size{3, 3};
    static inline int32_t filter = ERASE_EVERYTHING;

    StateRig()
    {
        size = {3, 3};
        filter = ERASE_EVERYTHING;
        editorCalls.eraserSize = [] { return size; };
        editorCalls.eraserFilter = [] { return filter; };
    }
    // Selects what lies around the object's anchor with a rectangle, as a user does.
    void selectAround(ObjectId id)
    {
        const ObjectEntry* o = session->mapStore.getObject(id);
        const Point<int> anchor = screenOf(o->pixelX(), o->pixelY());
        // The rectangle runs from 20 pixels left of and 40 above the anchor to 20 right of and 10
        // below it.
        drag({anchor.x - 20, anchor.y - 40}, {anchor.x + 20, anchor.y + 10});
    }
    Point<int> cellOf(ObjectId id)
    {
        const ObjectEntry* o = session->mapStore.getObject(id);
        return {o->x, o->y};
    }
};

} // namespace

TEST(MapViewMoveTool, it_sits_over_the_bottom_state_until_a_right_release)
{
    StateRig rig;
    IGMapViewState* bottom = rig.view->getMapViewState();
    startObjectDragDrop();
    EXPECT_NE(rig.view->getMapViewState(), bottom);
    // The bottom state stays under the tool as the only entry in the stack.
    EXPECT_EQ(rig.view->stateStack, (std::deque<IGMapViewState*>{bottom}));
    EXPECT_TRUE(objectDragActive);
    EXPECT_EQ(getMouseAnimation(), 8);
    EXPECT_TRUE(flagShowActive);
    startObjectDragDrop();
    // Starting the tool again leaves one state under the top, not two.
    EXPECT_EQ(rig.view->stateStack.size(), 1u) << "choosing the tool again replaces it";
    // A right release is handled and pops the tool, putting the drag flag, cursor and placing size
    // back.
    EXPECT_TRUE(rig.view->onRelease(rig.screenOfCell(8, 8), platform::keys::MouseRight));
    EXPECT_EQ(rig.view->getMapViewState(), bottom);
    EXPECT_FALSE(objectDragActive);
    EXPECT_EQ(getMouseAnimation(), 0);
    EXPECT_EQ(rig.vp().placingSize[0], 1);
}

TEST(MapViewMoveTool, the_first_click_selects_and_the_next_drops_the_lowest_selected_object)
{
    StateRig rig;
    const ObjectId low = rig.place(4, {7, 7}, ToolRig::unitType, rig.unitProperties);
    const ObjectId high = rig.place(4, {9, 7}, ToolRig::unitType, rig.unitProperties);
    startObjectDragDrop();
    rig.selectAround(low);
    EXPECT_EQ(rig.session->selection, std::set<ObjectId>{low});
    EXPECT_EQ(rig.cellOf(low), (Point<int>{7, 7})) << "selecting moves nothing";
    // A second object is added to the selection by hand, so the drop must choose between the two.
    rig.session->addSelection(high);
    rig.click(rig.screenOfCell(10, 9));
    EXPECT_EQ(rig.cellOf(low), (Point<int>{10, 9}));
    EXPECT_EQ(rig.cellOf(high), (Point<int>{9, 7}));
    EXPECT_TRUE(rig.session->selection.empty());
    // One undo record, for the moved object only.
    ASSERT_EQ(rig.undo.size(), 1u);
    EXPECT_EQ(rig.undo[0].objectId, low);
    EXPECT_EQ(rig.vp().selectionRect[2], 0) << "no frame is drawn after a drop";
}

TEST(MapViewMoveTool, a_drop_on_a_blocked_cell_records_nothing_and_still_clears_the_selection)
{
    StateRig rig;
    const ObjectId id = rig.place(4, {7, 7}, ToolRig::unitType, rig.unitProperties);
    // An object with the blocking bit on the target cell (9,9).
    rig.place(5, {9, 9}, ToolRig::bareType, 0, ToolRig::blockingBit);
    startObjectDragDrop();
    rig.session->addSelection(id);
    rig.click(rig.screenOfCell(9, 9));
    EXPECT_EQ(rig.cellOf(id), (Point<int>{7, 7}));
    EXPECT_TRUE(rig.undo.empty());
    EXPECT_TRUE(rig.session->selection.empty());
}

TEST(MapViewEraser, a_press_erases_the_marked_cells_behind_and_above_the_cell_under_the_mouse)
{
    StateRig rig;
    std::map<std::pair<int, int>, ObjectId> ids;
    for (int y = 5; y <= 9; ++y)
        for (int x = 5; x <= 9; ++x)
            ids[{x, y}] = rig.place(4, {x, y}, ToolRig::unitType);
    startObjectEraser();
    // The placing size is taken from the eraser size query, 3 x 3 here.
    EXPECT_EQ(rig.vp().placingSize[0], 3);
    EXPECT_EQ(rig.vp().placingSize[1], 3);
    EXPECT_TRUE(flagShowActive);
    rig.root.postMove(rig.screenOfCell(8, 8));
    EXPECT_EQ((Point<int>{rig.vp().hiliteCell[0], rig.vp().hiliteCell[1]}), (Point<int>{8, 8}));
    rig.root.postPress(platform::keys::MouseLeft);
    rig.root.postRelease(platform::keys::MouseLeft);
    for (const auto& [cell, id] : ids) {
        // With the mouse on (8,8), cells 6 to 8 on both axes are erased, so the hovered cell is
        // the block's far corner.
        const bool inside = cell.first >= 6 && cell.first <= 8 && cell.second >= 6 && cell.second <= 8;
        EXPECT_EQ(rig.session->mapStore.getObject(id)->flags & ObjectFlags::OnMap ? 1 : 0, inside ? 0 : 1)
            << cell.first << "," << cell.second;
    }
    // The press makes one undo record for each of the nine erased objects and one refresh for all
    // of them.
    EXPECT_EQ(rig.undo.size(), 9u);
    EXPECT_EQ(rig.refreshes, 1);
}

TEST(MapViewEraser, right_drags_erase_right_presses_do_nothing_and_new_settings_replace_the_state)
{
    StateRig rig;
    IGMapViewState* bottom = rig.view->getMapViewState();
    // A 1 x 1 eraser, so each erase touches only one cell.
    StateRig::size = {1, 1};
    const ObjectId a = rig.place(4, {8, 8}, ToolRig::unitType);
    const ObjectId b = rig.place(4, {7, 8}, ToolRig::unitType);
    startObjectEraser();
    rig.root.postMove(rig.screenOfCell(8, 8));
    // The right press is handled but erases nothing; the KeypadPlus press is taken too.
    EXPECT_TRUE(rig.view->onPress(rig.screenOfCell(8, 8), platform::keys::MouseRight));
    EXPECT_TRUE(rig.view->onPress(rig.screenOfCell(8, 8), platform::keys::KeypadPlus)) << "swallowed";
    EXPECT_EQ(rig.removed.size(), 0u);
    // Dragging to (7,8) erases b there.
    rig.root.postDrag(rig.screenOfCell(7, 8));
    EXPECT_EQ(rig.removed, (std::vector<ObjectId>{b}));
    StateRig::size = {2, 1};
    // Starting the eraser again replaces the old state, leaving only the bottom state under it,
    // and shows the new 2 x 1 size at once.
    startObjectEraser();
    EXPECT_EQ(rig.view->stateStack, (std::deque<IGMapViewState*>{bottom}));
    EXPECT_EQ(rig.vp().placingSize[0], 2) << "the new size shows at once";
    rig.view->popMapViewState();
    EXPECT_EQ(rig.vp().placingSize[0], 1);
    EXPECT_EQ(getMouseAnimation(), 0);
    // a at (8,8) was only right-pressed, so it is still on the map.
    EXPECT_TRUE(rig.session->mapStore.getObject(a)->flags & ObjectFlags::OnMap);
}
