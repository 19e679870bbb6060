// The road and wall tools on the packed sample data, driven by injected
// mouse events through a map view; the pieces' graphics groups come from the
// map view rig.
#include "MapViewRig.h"
#include "fixtures/PackedSampleSession.h"
#include "fixtures/SavedTerrainConditions.h"
#include "game/core/ConsoleFlags.h"
#include "game/editor/tools/road/IGRoadPlaceMapViewState.h"
#include "game/editor/tools/wall/IGWallPlaceMapViewState.h"
#include "game/map/TerrainConditions.h"
#include "game/roads/RSBuildSegment.h"
#include "game/roads/RoadRules.h"
#include "game/roads/WallInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace mapview;

// The type id the road tool gives its placing piece; the rig's "roadpiece" group is registered
// under it so the piece has a graphic to show.
constexpr uint32_t RoadTypeId = 130;

struct PlacingTools : PackedSampleSession {
    void SetUp() override
    {
        PackedSampleSession::SetUp();
        // A fatal failure in the base setup leaves no session to start, so nothing below may run.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(start());
        // Every cell of the 32 x 32 map gets terrain 2; the water test later turns one cell to
        // terrain 0 to get a refused cell.
        s.mapStore.setSize(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                s.mapStore.setTerrainAt({x, y}, terrainWord(2));
        // Types 0 and 2 get different condition words: the piece test expects a road piece to be
        // allowed on type 2 and refused on type 0.
        terrainTypeConditions[0] = 0x100;
        terrainTypeConditions[2] = 0x10200;
        // Player 4 is the owner the road tool, stock() and typesAt() all use, so it must exist.
        player = s.newPlayer(4, 100, "North", false, 1, 0, false);
        ASSERT_NE(player, 0u);
        rig.emplace();
        rig->vp().setSession(&s);
        // One frame for each piece; the rampart piece has the overlay animation 40.
        std::vector<uint32_t> withOverlay(41, 0);
        rig->groups.addGroup(RoadTypeId, "roadpiece", {0}, {opFrame(1), opHalt()});
        // The wall groups are one and two cells wide; the wall test checks placingSize[0] against
        // these widths.
        rig->groups.addGroup(165, "wall1", {0}, {opFrame(1), opHalt()}, 1, 1);
        rig->groups.addGroup(171, "wall2", withOverlay, {opFrame(1), opHalt()}, 2, 1);
        // TearDown points the session back at its own graphics before the rig goes, so the session
        // never holds a pointer into a destroyed rig.
        s.gfxMgr = &rig->groups.gfx;
        // The road context is global: it is cleared and bound to this session, and cleared again
        // in TearDown, so no test sees another's callbacks.
        roadContext = RoadContext {};
        roadContext.session = &s;
        // Starts off so the tests can see the road tool switch it on and the wall tool leave it
        // off.
        flagShowActive = false;
    }
    void TearDown() override
    {
        s.gfxMgr = &gfx;
        rig.reset();
        // Wall previews are kept outside the fixture, so they are cleared before the next test.
        clearWallInfo(s.mapStore);
        roadContext = RoadContext {};
        PackedSampleSession::TearDown();
        flagShowActive = savedShowActive;
    }
    // The footprint switch is the program's: the next test finds it as this one did.
    const bool savedShowActive = flagShowActive;

    // Builds the state on the rig's view with the given arguments and pushes it; the raw pointer
    // is kept only to inspect the tool's fields.
    template <typename State, typename... Args> State* push(Args... args)
    {
        State* state = new State(rig->view, args...);
        rig->view->pushMapViewState(state);
        return state;
    }
    // Cells are turned into screen points by the rig, so the tools receive real pointer events;
    // clicks default to the left button.
    void moveTo(int x, int y) { rig->root.postMove(rig->screenOfCell(x, y)); }
    void clickAt(int x, int y, int32_t key = platform::keys::MouseLeft) { rig->click(rig->screenOfCell(x, y), key); }
    RecordHandle named(const char* name) { return s.findByNameIndex(name); }
    // A finished storehouse of player 4 holding the goods.
    RecordHandle stock(int wood, int stone)
    {
        // The store stands at (25, 25), away from the cells 4 to 9 that the runs cover.
        const RecordHandle store = s.newUnit(4, s.getPropsIDFromType(94, 1, 0), Point<int>{25, 25}, 1, 0);
        EXPECT_NE(store, 0u);
        s.addResourceToUnit(store, named("Wood"), wood);
        s.addResourceToUnit(store, named("Stone"), stone);
        return store;
    }
    const ObjectEntry& placingObject(const IGSomethingPlaceMapViewState* state)
    {
        // The entry is read even while the piece is off the map, which is what onMap() relies on.
        return *s.mapStore.getObject(state->placingObjectId);
    }
    bool onMap(const IGSomethingPlaceMapViewState* state) { return placingObject(state).flags & ObjectFlags::OnMap; }
    // The types of player 4's objects in the cell, in list order.
    std::vector<uint32_t> typesAt(Point<int> cell)
    {
        std::vector<uint32_t> types;
        // Walks the cell's linked list from its head until ListEnd, following each link's next.
        for (uint32_t l = s.mapStore.getCellValue(cell); l < MapStore::ListEnd; l = s.mapStore.getLink(l).next) {
            const ObjectEntry* e = s.mapStore.getObject(s.mapStore.getLink(l).objectId);
            if (e && objectOwner(s.mapStore.getLink(l).objectId) == 4 && !(e->flags & ObjectFlags::Destroyed))
                types.push_back(e->typeId & 0xFFFF);
        }
        return types;
    }

    GameSession& s = *session;
    RecordHandle player = 0;
    std::optional<MapViewRig> rig;
    SavedTerrainConditions savedConditions;
};

TEST_F(PlacingTools, the_road_tool_counts_what_a_run_of_new_cells_needs_against_the_stores)
{
    // Three wood and three stone. A run from (5, 5) to (9, 5) covers five cells; the crossing at
    // (8, 5) needs no piece, so four pieces at one each need 4 of each: "4/3 short" twice.
    const RecordHandle store = stock(3, 3);
    s.mapStore.setRoadAt({8, 5}, 9); // a crossing road: its cell is no new piece
    auto* road = push<IGRoadPlaceMapViewState>(uint8_t(4), false);
    clickAt(5, 5);
    ASSERT_TRUE(road->placing);
    moveTo(9, 5);
    ASSERT_EQ(road->resources.size(), 2u) << "wood and stone";
    auto labels = [&] {
        std::string all;
        for (const RoadResourceLine& line : road->resources) {
            char text[32];
            const uint16_t colour = IGRoadPlaceMapViewState::lineLabel(line, text);
            all += std::string(text) + (colour == ROAD_SHORT_COLOUR ? " short " : colour == ROAD_ENOUGH_COLOUR ? " ok " : " ? ");
        }
        return all;
    };
    EXPECT_EQ(road->resources.front().amountPerPiece, 1);
    EXPECT_EQ(labels(), "4/3 short 4/3 short ");

    const RoadResourceLine* first = &road->resources.front();
    // With four wood, the run to (8, 5) needs three pieces, giving "3/4 ok 3/3 ok"; back at (9, 5)
    // it needs four, so only the stone falls short.
    s.addResourceToUnit(store, named("Wood"), 1);
    moveTo(8, 5);
    EXPECT_EQ(&road->resources.front(), first) << "the list is built once and recounted";
    EXPECT_EQ(labels(), "3/4 ok 3/3 ok ");
    moveTo(9, 5);
    EXPECT_EQ(labels(), "4/4 ok 4/3 short ");

    // A right click ends the run.
    clickAt(7, 5, platform::keys::MouseRight);
    EXPECT_EQ(s.mapStore.getRoadAt({6, 5}), 0) << "the pending run is taken back";
    EXPECT_EQ(s.mapStore.getRoadAt({8, 5}), 9);
}

TEST_F(PlacingTools, the_road_tool_of_no_player_counts_nothing_and_a_gone_tool_hears_no_counts)
{
    stock(5, 5);
    // With no player the run is still laid, but no resource lines are built.
    auto* road = push<IGRoadPlaceMapViewState>(ROAD_NO_PLAYER, false);
    clickAt(5, 5);
    moveTo(9, 5);
    EXPECT_EQ(s.mapStore.getRoadAt({7, 5}), 6) << "the run is laid";
    EXPECT_TRUE(road->resources.empty());
    rig->view->popMapViewState();

    // An undo replaying a road segment after the tool is gone.
    RSBuildRoadSegment replay(&s.mapStore, {5, 7}, {9, 7}, getRoadPieceLimit(4));
    replay.perform();
    EXPECT_EQ(s.mapStore.getRoadAt({7, 7}), 6);
    EXPECT_FALSE(bool(roadContext.updateRoadResources));
}

TEST_F(PlacingTools, the_road_piece_follows_the_pointer_green_on_land_red_on_water)
{
    auto* road = push<IGRoadPlaceMapViewState>(uint8_t(4), false);
    InGamePainter& painter = rig->vp();
    s.mapStore.setTerrainAt({9, 6}, terrainWord(0));
    struct Case {
        Point<int> cell;
        bool refused;
    };
    // (7, 6) is land and allowed; (9, 6) was set to terrain 0 above and is refused.
    for (const Case c : {Case {{7, 6}, false}, Case {{9, 6}, true}}) {
        moveTo(c.cell.x, c.cell.y);
        const ObjectEntry& piece = placingObject(road);
        EXPECT_TRUE(piece.flags & ObjectFlags::OnMap);
        EXPECT_EQ(piece.typeId, RoadTypeId);
        // The piece's anchor is one cell past the pointer's cell. For (7, 6): x 8, y 7, pixelX 64
        // * -1 + 16384 = 16320, pixelY 32 * 15 = 480.
        EXPECT_EQ(piece.x, c.cell.x + 1);
        EXPECT_EQ(piece.y, c.cell.y + 1);
        EXPECT_EQ(piece.pixelX(), 64 * (c.cell.y - c.cell.x) + 16384);
        EXPECT_EQ(piece.pixelY(), 32 * (c.cell.x + c.cell.y + 2));
        EXPECT_TRUE(piece.flags & OBJECT_FLAG_STRUCTURE);
        EXPECT_EQ(bool(painter.paintFlags & PAINT_PLACING_BLOCKED), c.refused) << c.cell.x;
        // A refused cell fills the first mask word with ones; an allowed cell leaves it zero.
        EXPECT_EQ(painter.placingMask[0], c.refused ? 0xFFFFFFFFu : 0u);
        EXPECT_FALSE(painter.paintFlags & PAINT_FOOTPRINT_MARGIN);
        EXPECT_TRUE(flagShowActive);
    }

    // The last column and row: the home cell stays inside the map, the anchor does not move.
    const int32_t corner[2] = {31, 31};
    road->removePlacingObject();
    road->drawPlacingObject(corner);
    EXPECT_EQ(placingObject(road).x, 31);
    EXPECT_EQ(placingObject(road).y, 31);
    // At (31, 31), x and y stay 31, yet pixelY is 32 * (31 + 31 + 2) = 2048, the same as it would
    // be had the anchor moved one cell.
    EXPECT_EQ(placingObject(road).pixelY(), 32 * 64);
    const int32_t outside[2] = {32, 4};
    road->removePlacingObject();
    // A column past the map's 32 cells puts no piece on the map.
    road->drawPlacingObject(outside);
    EXPECT_FALSE(onMap(road));
}

TEST_F(PlacingTools, switching_the_road_tool_to_removing_cancels_the_run_and_drags_remove_roads)
{
    auto* road = push<IGRoadPlaceMapViewState>(uint8_t(4), false);
    clickAt(5, 5);
    moveTo(8, 5);
    EXPECT_EQ(s.mapStore.getRoadAt({6, 5}), 6);
    // Passing true switches the tool to removing.
    road->reset(true);
    EXPECT_EQ(s.mapStore.getRoadAt({6, 5}), 0) << "the pending run is cancelled";
    EXPECT_FALSE(road->placing);

    // Row 8 gets a road from x 4 to 9: 4 at the west end, 2 at the east end and 6 in between.
    // Dragging over (6, 8) and (7, 8) removes both cells.
    for (int x = 4; x <= 9; ++x)
        s.mapStore.setRoadAt({x, 8}, x == 4 ? 4 : x == 9 ? 2 : 6);
    rig->drag(rig->screenOfCell(6, 8), rig->screenOfCell(7, 8));
    EXPECT_EQ(s.mapStore.getRoadAt({6, 8}), 0);
    EXPECT_EQ(s.mapStore.getRoadAt({7, 8}), 0);
    EXPECT_EQ(s.mapStore.getRoadAt({5, 8}), 2) << "the neighbour loses its link east";
    EXPECT_EQ(s.mapStore.getRoadAt({8, 8}), 4) << "the neighbour loses its link west";
}

TEST_F(PlacingTools, the_wall_piece_under_the_pointer_is_the_kinds_type_in_the_players_look)
{
    struct Case {
        uint8_t kind;
        uint32_t type;
        bool overlay;
        int32_t width;
    };
    // Kind 255 gives the same two-cell overlay type as kind 2.
    for (const Case c : {Case {0, 165, false, 1}, Case {2, 171, true, 2}, Case {255, 171, true, 2}}) {
        SCOPED_TRACE(int(c.kind));
        auto* wall = push<IGWallPlaceMapViewState>(c.kind, player);
        moveTo(6, 6);
        const ObjectEntry& piece = placingObject(wall);
        EXPECT_TRUE(piece.flags & ObjectFlags::OnMap);
        EXPECT_EQ(piece.typeId, c.type);
        EXPECT_EQ(bool(piece.flags & OBJECT_FLAG_OVERLAY), c.overlay);
        EXPECT_EQ(rig->vp().placingSize[0], c.width);
        EXPECT_TRUE(rig->vp().paintFlags & PAINT_FOOTPRINT_MARGIN);
        EXPECT_FALSE(rig->vp().paintFlags & PAINT_PLACING_BLOCKED);
        // Popping the tool gives back a placing size of 1, and the display switch stays off.
        rig->view->popMapViewState();
        EXPECT_EQ(rig->vp().placingSize[0], 1);
        EXPECT_FALSE(flagShowActive);
    }

    // Without a player there is no party, and every wall property has one.
    auto* wall = push<IGWallPlaceMapViewState>(uint8_t(2), RecordHandle(0));
    moveTo(6, 6);
    EXPECT_FALSE(onMap(wall));
    EXPECT_EQ(rig->vp().placingSize[0], 1);
}

TEST_F(PlacingTools, a_wall_run_is_previewed_while_dragged_and_built_by_the_next_click)
{
    // Pieces of a run stand one to a cell: a new building clears its whole footprint.
    rig->groups.addGroup(171, "wall2run", std::vector<uint32_t>(41, 0), {opFrame(1), opHalt()}, 1, 1);
    auto* wall = push<IGWallPlaceMapViewState>(uint8_t(2), player);
    clickAt(5, 7);
    // Dragging from (5, 7) to (8, 7) previews four cells, one wall info entry for each.
    moveTo(8, 7);
    EXPECT_EQ(getWallInfoList().size(), 4u);
    EXPECT_EQ(getWallInfo(s.mapStore, {6, 7}), 0x16);
    clickAt(8, 7);
    EXPECT_TRUE(getWallInfoList().empty());
    // The run's two end cells get types 186 and 185; the cell between them gets the middle type
    // 171.
    EXPECT_EQ(typesAt({5, 7}), std::vector<uint32_t>{186});
    EXPECT_EQ(typesAt({6, 7}), std::vector<uint32_t>{171});
    EXPECT_EQ(typesAt({8, 7}), std::vector<uint32_t>{185});
    EXPECT_TRUE(wall->placing) << "the next run starts at the end of this one";
    EXPECT_EQ(wall->segmentStart[0], 8);
    // A preview from the run's end down to (8, 9) is dropped by the right click, and nothing is
    // built there.
    moveTo(8, 9);
    EXPECT_EQ(getWallInfo(s.mapStore, {8, 9}), 0x11);
    clickAt(8, 9, platform::keys::MouseRight);
    EXPECT_TRUE(getWallInfoList().empty());
    EXPECT_EQ(typesAt({8, 9}), std::vector<uint32_t>{});
    EXPECT_EQ(typesAt({6, 7}), std::vector<uint32_t>{171}) << "the committed run stays";
}

} // namespace
