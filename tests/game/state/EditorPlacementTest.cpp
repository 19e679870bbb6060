// Placing and erasing on the started editor's own map view, with the editor
// frame's undo stack: knight templates, resources that bring their ground,
// and the Delete key.
#include "CellOnScreen.h"
#include "fixtures/StartedEditor.h"

#include "game/editor/EditorEnvironment.h"
#include "game/editor/UndoStack.h"
#include "game/editor/tools/move/ObjectDragDropTool.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/editor/tools/placer/IGBuildingPlacer.h"
#include "game/editor/tools/placer/PlacerBase.h"
#include "game/gfx/MapMgr.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/state/EIGMapViewState.h"
#include "game/state/TerrainClasses.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Terrain type values that setTerrain shifts into bits 8 and up of a terrain word; the tests
// compare the classes derived from them through classAt, not these raw numbers.
constexpr uint32_t DesertType = 2, GrassType = 3;
constexpr uint16_t Oak = types::Oak;
using types::Knight;

// Each test starts on the started editor with player 4 filled into the state's records. The whole
// 64 by 64 square is grass, the view is scrolled onto cell 32,32, and the undo stack is empty. The
// global resource terrain option is saved here and restored in TearDown, because a test may change
// it.
struct EditorPlacement : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        // A fatal failure in the base setup leaves session and state unusable, so nothing below
        // may touch them.
        if (HasFatalFailure())
            return;
        // Id 4 is the owner that place() uses by default and the owner the gate test filters on,
        // so these tests act for this player.
        player = session->newPlayer(4, 100, "North", false, 1, 0, false);
        ASSERT_NE(player, 0u);
        // The player records must list player 4 before the knight test can turn its handle into a
        // record index.
        state->fillPlayerData();
        // The fixture needs the painter and the scroll calls of the editor's own view type; any
        // other view fails the setup here.
        view = dynamic_cast<EIGMapView*>(state->getMapView());
        ASSERT_NE(view, nullptr);
        // The painter is handed the session before any cell is turned into a screen point through
        // it.
        view->getPainter()->setSession(session);
        // Every cell gets grass at height 20, which setTerrain packs into the terrain word; the
        // mine cavern test checks for that height before raising a hill.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                setTerrain(x, y, GrassType);
        // After one zoom step, the view is scrolled so that the middle cell is centred; the cells
        // the tests click, from 10 up to about 40, then have points on the screen.
        view->zoomStep();
        float pixel[2];
        cellToMapPixel(pixel, 32, 32);
        view->setScrollPosition(pixel);
        // The setup's own edits must not count, because every test compares undo sizes against
        // zero.
        undoStack().clear();
        savedOption = resourceTerrainOption;
    }
    void TearDown() override
    {
        resourceTerrainOption = savedOption;
        StartedEditorState::TearDown();
    }
    MapStore& map() { return session->mapStore; }
    // The word is the type shifted left by 8, ORed with height 20 shifted left by 12. For grass, 3
    // << 8 is 0x300 and 20 << 12 is 0x14000, so types below 16 stay clear of the height bits.
    void setTerrain(int x, int y, uint32_t type) { map().setTerrainAt({x, y}, type << 8 | 20u << 12); }
    // Maps the cell's terrain type through the map manager's class table. The resource brush test
    // expects class 2 on grass and class 1 on the desert it paints.
    int32_t classAt(int x, int y)
    {
        return terrainClassOf(*view->getPainter()->mapMgr, terrainType(map().getTerrainAt({x, y})));
    }
    Point<int> screenOfCell(int x, int y) { return ::screenOfCell(*view->getPainter(), x, y); }
    // Places the type on the cell through the placer and the left button.
    bool place(uint16_t typeId, Point<int> cell, int32_t brush = 0, uint8_t owner = 4)
    {
        // createNewBuildingPlacer leaves its result in the global currentBuildingPlacer, which a
        // later placer call replaces. Brush 0 is a single placement.
        createNewBuildingPlacer(typeId, state, owner, brush, 0);
        IGBuildingPlacer* placer = currentBuildingPlacer;
        if (!placer)
            return false;
        // The placer is sent the hover first, as a real mouse would, and then the press at the
        // same point. The return value is whether the press was accepted.
        placer->onMove(screenOfCell(cell.x, cell.y));
        return placer->onPress(screenOfCell(cell.x, cell.y), platform::keys::MouseLeft);
    }
    ObjectId objectOfTypeAt(uint16_t typeId, Point<int> cell)
    {
        // Walks the cell's linked list from its head until an index at or above ListEnd, and
        // returns the first matching object that is not destroyed. It returns 0 when none matches.
        for (uint32_t link = map().getCellValue(cell); link < MapStore::ListEnd; link = map().getLink(link).next) {
            const ObjectId id = map().getLink(link).objectId;
            const ObjectEntry* o = map().getObject(id);
            // Only the low 16 bits of typeId are compared with the 16-bit type.
            if (o && (o->typeId & 0xFFFF) == typeId && !(o->flags & ObjectFlags::Destroyed))
                return id;
        }
        return 0;
    }
    ObjectId newestOfType(uint16_t typeId)
    {
        // Returns the largest object id among all unit records of the type, or 0 when there are
        // none. Destroyed objects are not skipped here; the knight test uses the result to tell a
        // second knight from the first.
        ObjectId found = 0;
        for (RecordHandle r = session->database->firstRecord(session->tables.Units); r;
             r = session->database->nextRecord(session->tables.Units, r)) {
            const ObjectEntry* o = map().getObject(session->getUnitsObjectId(r));
            if (o && (o->typeId & 0xFFFF) == typeId)
                found = std::max(found, session->getUnitsObjectId(r));
        }
        return found;
    }

    RecordHandle player = 0;
    EIGMapView* view = nullptr;
    bool savedOption = false;
};

TEST_F(EditorPlacement, a_placed_knight_gets_its_partys_template_unless_its_properties_are_the_robbers)
{
    // Placed for owner 4 with no brush; the template should record the cell and the knights'
    // supertype.
    ASSERT_TRUE(place(Knight, {30, 30}));
    const ObjectId knight = newestOfType(Knight);
    ASSERT_NE(knight, 0u);
    const int32_t index = state->getPlayerIndex(player);
    const KnightTemplate* made = state->getKnightTemplate(knight, index);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->cellX, 30);
    EXPECT_EQ(made->cellY, 30);
    EXPECT_EQ(made->knightType, supertypes::Knights);
    uint16_t party = 0;
    // The party id sits as two bytes inside the template's byte data, so it is copied out rather
    // than read through a cast pointer.
    std::memcpy(&party, made->data.data() + KNIGHT_TEMPLATE_PARTY_ID, 2);
    EXPECT_EQ(party, 1) << "the North's people";
    EXPECT_EQ(state->getTotalKnightTemplateCount(), 1);

    // The same properties marked as the robbers' variant: no template.
    void* props = session->database->getRecordData(session->findUnitTypeRecord(Knight));
    const uint8_t savedParty = readField(props, Fields::UnitProperties::PartyType);
    writeField(props, Fields::UnitProperties::PartyType, uint8_t(5));
    ASSERT_TRUE(place(Knight, {40, 30}));
    writeField(props, Fields::UnitProperties::PartyType, savedParty);
    // A second knight did appear, so the missing template is not a refused placement.
    EXPECT_NE(newestOfType(Knight), knight);
    EXPECT_EQ(state->getTotalKnightTemplateCount(), 1);
    // Each of the two placements is one undo step, whether or not it made a template.
    EXPECT_EQ(getUndoStackSize(), 2);
}

TEST_F(EditorPlacement, a_resource_brush_brings_its_ground_only_with_the_terrain_option)
{
    // A grass anchor in a desert: oaks grow on grass.
    struct Case {
        bool option;
        int32_t expectedClass;
    };
    // With the option off, the cell beside the anchor keeps its desert class 1. With it on, the
    // oak's ground turns it into grass class 2.
    for (Case c : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(c.option);
        // The desert square is repainted every round, so the second case starts from the same
        // ground as the first.
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x)
                setTerrain(x, y, DesertType);
        setTerrain(20, 20, GrassType);
        resourceTerrainOption = c.option;
        undoStack().clear();
        ASSERT_TRUE(place(Oak, {20, 20}, 1, ResourcePlayer));
        // A brush of 1 places 1 + 2 = 3 oaks, each its own undo step.
        EXPECT_EQ(getUndoStackSize(), 3);
        EXPECT_EQ(classAt(20, 20), 2);
        EXPECT_EQ(classAt(21, 21), c.expectedClass) << "next to the anchor";
        EXPECT_EQ(classAt(12, 12), 1) << "far from it";
        // The placer is dropped before undoing. undoAll then also takes back this round's ground
        // and oaks.
        destroyCurrentBuildingPlacer();
        // The next stroke needs the anchor free: an oak there refuses the click.
        undoAll();
    }
}

// A brush of n places n + 2 resources, each on a cell of its own nearest the
// anchor, never on a cell that already holds one (the map check after the
// stroke would remove it), and one undo step for each of them alone. A click
// on an anchor that holds one is refused as a single placement there is.
TEST_F(EditorPlacement, a_resource_brush_places_each_object_on_a_free_cell_of_its_own_with_one_undo_step)
{
    const Point<int> anchor{30, 30};
    // Four rings make a 9 by 9 square, 81 cells, which covers every cell a brush can reach in
    // these cases.
    constexpr int32_t Reach = 4; // the search's rings around the anchor
    // Collects the ids of the cell's solid map entries in list order, so the before and after
    // lists can be compared exactly.
    auto solidAt = [&](Point<int> cell) {
        std::vector<ObjectId> ids;
        for (uint32_t link = map().getCellValue(cell); link < MapStore::ListEnd; link = map().getLink(link).next) {
            const ObjectId id = map().getLink(link).objectId;
            const ObjectEntry* o = map().getObject(id);
            if (o && isSolidMapEntry(id, *o))
                ids.push_back(id);
        }
        return ids;
    };
    // Visits the square row by row; the `before` snapshot is indexed by this order, so every pass
    // must use the same walk.
    auto square = [&](auto visit) {
        for (int y = anchor.y - Reach; y <= anchor.y + Reach; ++y)
            for (int x = anchor.x - Reach; x <= anchor.x + Reach; ++x)
                visit(Point<int>{x, y});
    };
    struct Case {
        const char* name;
        uint16_t type;
        int32_t brush;
        int32_t filledReach; // oaks stand this far around the anchor before the stroke; -1 none
        bool anchorFree;     // ... except on the anchor
        bool leaveOneCell;   // ... and on one cell of the outer ring
        int32_t placed;
        int32_t nearest;     // every new object within this distance of the anchor
    };
    // Worked cases: brush 3 gives 5 objects. With the ring of 8 oaks around a free anchor, 3 are
    // placed: the anchor and two in the second ring, so nearest is 2. In the last case, 79 of the
    // 81 cells hold oaks, so brush 3 finds only the anchor and 34,34 and places 2.
    const Case cases[] = {
        {"brush 1, oaks", Oak, 1, -1, true, false, 3, 1},
        {"brush 2, stones", types::Stone1, 2, -1, true, false, 4, 1},
        {"brush 3, oaks", Oak, 3, -1, true, false, 5, 1},
        {"a taken anchor refuses the click", Oak, 1, 0, false, false, 0, 0},
        {"the ring around the anchor taken", Oak, 1, 1, true, false, 3, 2},
        {"one free cell left in reach beside the anchor", types::Stone1, 3, Reach, true, true, 2, Reach},
    };
    const RecordHandle oakProps = session->getPropsIDFromType(Oak, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The oaks laid for an earlier case stay after its undo, so the square is emptied of solid
        // objects before each case.
        square([&](Point<int> cell) {
            for (ObjectId id : solidAt(cell))
                session->destroyUnit(id, 1);
        });
        // The corner cell 34,34 lies on the outermost ring, four steps from the anchor on both
        // axes.
        const Point<int> freeCell{anchor.x + Reach, anchor.y + Reach};
        // With filledReach -1, the loops run from 31 up to 29 and lay nothing; with 0, they cover
        // the anchor alone.
        for (int y = anchor.y - c.filledReach; y <= anchor.y + c.filledReach; ++y)
            for (int x = anchor.x - c.filledReach; x <= anchor.x + c.filledReach; ++x)
                if (!(c.leaveOneCell && x == freeCell.x && y == freeCell.y) &&
                    !(c.anchorFree && x == anchor.x && y == anchor.y)) {
                    ASSERT_NE(session->newUnit(3, oakProps, Point<int>{x, y}, 1, 0), 0u);
                }
        std::vector<std::vector<ObjectId>> before;
        square([&](Point<int> cell) { before.push_back(solidAt(cell)); });
        undoStack().clear();

        // For the resource player, as the resources tool places them.
        ASSERT_EQ(place(c.type, anchor, c.brush, ResourcePlayer), c.placed > 0);
        destroyCurrentBuildingPlacer();

        // Exactly one undo step is expected per object still standing.
        ASSERT_EQ(getUndoStackSize(), c.placed);
        int32_t added = 0;
        size_t i = 0;
        square([&](Point<int> cell) {
            const std::vector<ObjectId> now = solidAt(cell);
            const std::vector<ObjectId>& was = before[i++];
            // No cell ends up with two solid objects; the later map check would remove such a
            // second one.
            EXPECT_LE(now.size(), 1u) << cell.x << "," << cell.y;
            for (ObjectId id : was)
                EXPECT_EQ(std::count(now.begin(), now.end(), id), 1) << "object " << id << " from before the stroke lost at "
                                                                     << cell.x << "," << cell.y;
            // A cell that gained an object counts as one addition. Its Chebyshev distance to the
            // anchor, the larger of the x and y gaps, must stay within the case's limit.
            if (now.size() > was.size()) {
                ++added;
                EXPECT_LE(std::max(std::abs(cell.x - anchor.x), std::abs(cell.y - anchor.y)), c.nearest);
            }
        });
        EXPECT_EQ(added, c.placed) << "objects standing after the stroke's map check";
        if (c.leaveOneCell) {
            EXPECT_EQ(solidAt(freeCell).size(), 1u);
        }
        // Each step names a cell holding its object; taking them back leaves the map as before.
        for (int32_t k = 1; k <= getUndoStackSize(); ++k) {
            const UndoAction& step = undoStack().slot(k);
            const std::vector<ObjectId> there = solidAt({step.x, step.y});
            ASSERT_EQ(there.size(), 1u);
            EXPECT_EQ(map().getObject(there[0])->typeId & 0xFFFF, step.typeId);
        }
        undoAll();
        i = 0;
        // After undoing everything, every cell's solid list must equal its snapshot in both
        // content and order.
        square([&](Point<int> cell) { EXPECT_EQ(solidAt(cell), before[i++]) << cell.x << "," << cell.y; });
    }
}

TEST_F(EditorPlacement, delete_on_the_editors_map_view_records_an_undo_that_brings_the_object_back)
{
    // An oak: a map document keeps resources, so its erasure can be undone.
    ASSERT_NE(session->newUnit(3, session->getPropsIDFromType(Oak, 0, 0), Point<int>{25, 25}, 1, 0), 0u);
    const ObjectId oak = objectOfTypeAt(Oak, {25, 25});
    ASSERT_NE(oak, 0u);
    session->addSelection(oak);
    // The mouse over the map, then the key, as the window hands them to the game.
    theGame->processEvent(GameEvent{0, 3, 300 << 16 | 400});
    theGame->processEvent(GameEvent{0, 1, platform::keys::Delete});
    theGame->processEvent(GameEvent{0, 2, platform::keys::Delete});
    EXPECT_EQ(objectOfTypeAt(Oak, {25, 25}), 0u);
    ASSERT_EQ(getUndoStackSize(), 1);
    // The erase is recorded as one erased-unit step; undoing it empties the stack and puts an oak
    // back on the cell.
    EXPECT_EQ(undoStack().top().kind, UNDO_ERASED_UNIT);

    undoLastAction();
    EXPECT_EQ(getUndoStackSize(), 0);
    EXPECT_NE(objectOfTypeAt(Oak, {25, 25}), 0u);
}

TEST_F(EditorPlacement, a_gate_placed_in_a_wall_line_takes_the_place_of_the_pieces_under_it)
{
    constexpr uint16_t EastWestGate = types::EastWestGate;
    // Lays the wall line from x 20 to 39 along row 30 for player 4.
    session->buildWall({20, 30}, {39, 30}, player, 0);
    // The player's standing objects on a cell: the pieces of the line, or the gate.
    auto ownTypes = [&](Point<int> cell) {
        std::vector<uint32_t> types;
        for (uint32_t link = map().getCellValue(cell); link < MapStore::ListEnd; link = map().getLink(link).next) {
            const ObjectId id = map().getLink(link).objectId;
            const ObjectEntry* o = map().getObject(id);
            if (o && objectOwner(id) == 4 && !(o->flags & ObjectFlags::Destroyed))
                types.push_back(o->typeId & 0xFFFF);
        }
        return types;
    };
    const Point<int> at{28, 30}, beside{27, 30}, further{29, 30};
    ASSERT_EQ(ownTypes(at).size(), 1u);
    ASSERT_EQ(ownTypes(beside).size(), 1u);
    ASSERT_NE(ownTypes(at)[0], EastWestGate);
    // Kept so the test can show that the gate's footprint stops short of x 29.
    const std::vector<uint32_t> furtherBefore = ownTypes(further);

    createNewBuildingPlacer(EastWestGate, state, 4, 0, 0);
    ASSERT_NE(currentBuildingPlacer, nullptr);
    const Point<int> mouse = screenOfCell(at.x, at.y);
    // The click goes through the game's event path, not straight to the placer. The gate ends up
    // alone on 28,30, the piece on 27,30 is gone, and the whole change is one undo step.
    theGame->processEvent(GameEvent{0, 3, mouse.y << 16 | mouse.x});
    theGame->processEvent(GameEvent{0, 1, platform::keys::MouseLeft});
    theGame->processEvent(GameEvent{0, 2, platform::keys::MouseLeft});
    EXPECT_EQ(ownTypes(at), (std::vector<uint32_t>{EastWestGate}));
    EXPECT_TRUE(ownTypes(beside).empty());
    EXPECT_EQ(ownTypes(further), furtherBefore);
    ASSERT_EQ(getUndoStackSize(), 1);
    EXPECT_EQ(undoStack().top().kind, UNDO_PLACED_OBJECT);
}

TEST_F(EditorPlacement, f_over_a_building_placer_opens_the_units_tool)
{
    createNewBuildingPlacer(Knight, state, 4, 0, 0);
    ASSERT_NE(currentBuildingPlacer, nullptr);
    // The placer must be the view's current state, so that the key reaches it.
    ASSERT_EQ(view->getMapViewState(), currentBuildingPlacer);
    ASSERT_NE(editorEnvironment, nullptr);
    ASSERT_EQ(editorEnvironment->unitPanel, nullptr);
    const Point<int> mouse = screenOfCell(32, 32);
    theGame->processEvent(GameEvent{0, 3, mouse.y << 16 | mouse.x});
    theGame->processEvent(GameEvent{0, 1, 'F'});
    theGame->processEvent(GameEvent{0, 2, 'F'});
    // Pressing F with the mouse over the map and the placer active opens the units panel.
    EXPECT_NE(editorEnvironment->unitPanel, nullptr);
}

TEST_F(EditorPlacement, shift_and_the_left_button_move_the_lowest_selected_object_under_the_mouse_undoably)
{
    std::vector<Point<int>> cells = {{20, 20}, {24, 20}, {28, 20}};
    std::vector<ObjectId> oaks;
    for (Point<int> cell : cells) {
        ASSERT_NE(session->newUnit(3, session->getPropsIDFromType(Oak, 0, 0), cell, 1, 0), 0u);
        oaks.push_back(objectOfTypeAt(Oak, cell));
        session->addSelection(oaks.back());
    }
    // "Lowest" means the smallest object id among the three selected oaks.
    const size_t lowest = size_t(std::min_element(oaks.begin(), oaks.end()) - oaks.begin());
    const Point<int> mouse = screenOfCell(36, 30);
    theGame->processEvent(GameEvent{0, 3, mouse.y << 16 | mouse.x});
    theGame->processEvent(GameEvent{0, 1, platform::keys::LeftShift});
    theGame->processEvent(GameEvent{0, 1, platform::keys::MouseLeft});
    theGame->processEvent(GameEvent{0, 2, platform::keys::MouseLeft});
    // Shift stays down from before the button press until after its release. Only that one oak
    // moves to 36,30, and the move is one undo step.
    theGame->processEvent(GameEvent{0, 2, platform::keys::LeftShift});
    EXPECT_EQ(objectOfTypeAt(Oak, {36, 30}), oaks[lowest]);
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(objectOfTypeAt(Oak, cells[i]), i == lowest ? 0u : oaks[i]) << i;
    ASSERT_EQ(getUndoStackSize(), 1);
    EXPECT_EQ(undoStack().top().kind, UNDO_MOVED_OBJECT);

    undoLastAction();
    EXPECT_EQ(objectOfTypeAt(Oak, cells[lowest]), oaks[lowest]);
    EXPECT_EQ(objectOfTypeAt(Oak, {36, 30}), 0u);
}

// A moved person stands on its new cell as one placed there does, and its
// undo puts it back where it stood, not half a cell lower.
TEST_F(EditorPlacement, a_moved_person_stands_where_one_placed_on_that_cell_does_and_its_undo_puts_it_back)
{
    const uint16_t settler = uint16_t(types::Settler);
    const Point<int> from{20, 20}, to{27, 23};
    // An oak-free placement on the target first, to learn the draw key that a person placed there
    // gets.
    ASSERT_TRUE(place(settler, to));
    const ObjectId placedThere = objectOfTypeAt(settler, to);
    ASSERT_NE(placedThere, 0u);
    const uint32_t there = map().getObject(placedThere)->drawKey;
    ASSERT_TRUE(place(settler, from));
    const ObjectId id = objectOfTypeAt(settler, from);
    ASSERT_NE(id, 0u);
    const uint32_t here = map().getObject(id)->drawKey;
    // The two cells must give different keys, or the checks after the move could not tell them
    // apart.
    ASSERT_NE(here, there);
    // Only the move's own step should be counted from here on.
    undoStack().clear();

    // The step is built by hand with only the kind, the object and the target cell; every other
    // field keeps its default.
    UndoAction move;
    move.kind = UNDO_MOVED_OBJECT;
    move.objectId = id;
    move.x = to.x;
    move.y = to.y;
    // After the move, the person stands on the target with the same draw key as the one placed
    // there. Undoing the move restores its original cell and key.
    ASSERT_TRUE(ObjectDragDropTool(true).apply(move));
    EXPECT_EQ((Point<int>{map().getObject(id)->x, map().getObject(id)->y}), to);
    EXPECT_EQ(map().getObject(id)->drawKey, there);
    ASSERT_EQ(getUndoStackSize(), 1);
    undoLastAction();
    EXPECT_EQ(objectOfTypeAt(settler, from), id);
    EXPECT_EQ(map().getObject(id)->drawKey, here);
}

} // namespace

namespace {

// A cavern made through the session raises its hill on the editor's map, as
// the cavern's variant lays it (the hill at the second row of the walk).
TEST_F(EditorPlacement, a_new_mine_cavern_raises_its_hill_on_the_editors_map)
{
    struct Case {
        uint16_t typeId;
        Point<int> cell, hill;
    };
    // Each case pairs a cavern type id with the cell it is made on and the hill cell that the test
    // expects to rise there.
    for (Case c : {Case{190, {20, 20}, {19, 20}}, Case{191, {40, 20}, {39, 19}}}) {
        const RecordHandle properties = session->findUnitTypeRecord(c.typeId);
        ASSERT_NE(properties, 0u) << c.typeId;
        // The hill cell must still have the fixture's height 20, or the rise to 255 would prove
        // nothing.
        ASSERT_EQ(terrainHeight(map().getTerrainAt(c.hill)), 20u);
        ASSERT_NE(session->newUnit(3, properties, c.cell, 0, 0), 0u) << c.typeId;
        EXPECT_EQ(terrainHeight(map().getTerrainAt(c.hill)), 255u) << c.typeId;
        // A cell 8 rows below the cavern must keep height 20.
        EXPECT_EQ(terrainHeight(map().getTerrainAt({c.cell.x, c.cell.y + 8})), 20u) << "away from the cavern";
    }
}

} // namespace
