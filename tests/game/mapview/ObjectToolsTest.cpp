/*
 * Checks the object eraser and drag-and-drop editor tools by applying UndoAction records built
 * with eraseAt and moveTo to a ToolRig map. The rig records removals, undo entries, closed unit
 * dialogs and refreshes. A tool built with true adds undo records, and one built with false
 * records nothing, which is also how a stored record is replayed. The cases show that the erase
 * rectangle reaches from the given cell toward lower coordinates, and that a 2 x 2 building is
 * anchored at its far corner.
 */
#include "game/editor/tools/eraser/ObjectEraserTool.h"
#include "game/editor/tools/move/ObjectDragDropTool.h"

#include "ToolRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace mapview;

namespace {

// A rectangle of w x h cells from the given cell, with the filter carried in eraseMode.
UndoAction eraseAt(Point<int> cell, int w, int h, int32_t filter = ERASE_EVERYTHING)
{
    UndoAction r;
    r.x = cell.x;
    r.y = cell.y;
    r.areaWidth = w;
    r.areaHeight = h;
    r.eraseMode = uint32_t(filter);
    return r;
}

// Only the object id and target cell are set; the rest of the record keeps its default value.
UndoAction moveTo(ObjectId id, Point<int> cell)
{
    UndoAction r;
    r.objectId = id;
    r.x = cell.x;
    r.y = cell.y;
    return r;
}

bool onMap(ToolRig& rig, ObjectId id)
{
    return rig.session->mapStore.getObject(id)->flags & ObjectFlags::OnMap;
}

} // namespace

TEST(ObjectEraser, filters_pick_animals_units_buildings_resources_or_nothing)
{
    struct Case {
        int32_t filter;
        std::set<char> erased;
    };
    // Filter 5 matches no category and erases nothing. The plain object 'p' of player 4 goes only
    // with ERASE_EVERYTHING.
    for (const Case& c : {Case{ERASE_EVERYTHING, {'a', 'r', 'u', 'h', 'p'}},
                          {ERASE_ANIMALS, {'a'}},
                          {ERASE_UNITS, {'u'}},
                          {ERASE_BUILDINGS, {'h'}},
                          {ERASE_RESOURCES, {'r'}},
                          {5, {}}}) {
        ToolRig rig;
        // Given the objects hit, the rectangle from (6, 6) at 3 x 3 covers x and y from 4 to 6.
        const std::map<char, ObjectId> ids = {
            {'a', rig.place(2, {4, 4}, ToolRig::unitType)},  // an animal without a unit record
            {'r', rig.place(3, {5, 4}, ToolRig::bareType)},
            {'u', rig.place(4, {4, 5}, ToolRig::unitType, rig.unitProperties)},
            {'h', rig.place(5, {6, 6}, ToolRig::houseType, rig.houseProperties)},
            {'p', rig.place(4, {5, 6}, ToolRig::bareType)},
        };
        EXPECT_TRUE(ObjectEraserTool(false).apply(eraseAt({6, 6}, 3, 3, c.filter)));
        std::set<char> erased;
        for (const auto& [name, id] : ids)
            if (!onMap(rig, id))
                erased.insert(name);
        EXPECT_EQ(erased, c.erased) << c.filter;
        EXPECT_EQ(rig.removed.size(), c.erased.size());
        // Each apply, whatever it erases, closes the unit dialog once and refreshes once.
        EXPECT_EQ(rig.closedDialogs, 1) << c.filter;
        EXPECT_EQ(rig.refreshes, 1) << c.filter;
        EXPECT_TRUE(rig.undo.empty()) << "recording off";
    }
}

TEST(ObjectEraser, a_building_is_erased_once_with_one_record_and_removals_run_backwards)
{
    ToolRig rig;
    const ObjectId house = rig.place(4, {5, 5}, ToolRig::houseType, rig.houseProperties);
    const ObjectId unit = rig.place(4, {6, 6}, ToolRig::unitType, rig.unitProperties);
    // (3, 6) lies just past the covered columns 4 to 6.
    const ObjectId outside = rig.place(4, {3, 6}, ToolRig::unitType);
    EXPECT_TRUE(ObjectEraserTool(true).apply(eraseAt({6, 6}, 3, 3)));
    // The scan starts at (6, 6), so the unit is met first.
    EXPECT_EQ(rig.removed, (std::vector<ObjectId>{house, unit}));
    // The house spans several scanned cells but gets a single record; record 1 is the house's.
    ASSERT_EQ(rig.undo.size(), 2u);
    const UndoAction& r = rig.undo[1];
    EXPECT_EQ(r.kind, UNDO_ERASED_UNIT);
    EXPECT_EQ((Point<int>{r.x, r.y}), (Point<int>{5, 5}));
    EXPECT_EQ(r.typeId, ToolRig::houseType);
    EXPECT_EQ(r.areaWidth, 3);
    EXPECT_EQ(r.areaHeight, 3);
    EXPECT_EQ(r.player, 4);
    // The record stores the type, place and owner rather than the object id.
    EXPECT_EQ(r.objectId, 0u);
    EXPECT_TRUE(onMap(rig, outside));
}

TEST(ObjectEraser, cells_outside_the_map_are_skipped_and_empty_rectangles_scan_nothing)
{
    ToolRig rig;
    const ObjectId corner = rig.place(4, {0, 0}, ToolRig::unitType);
    const ObjectId beside = rig.place(4, {1, 0}, ToolRig::unitType);
    // Of the 3 x 3 cells from (0, 0), only (0, 0) is on the map, so (1, 0) is not reached.
    EXPECT_TRUE(ObjectEraserTool(true).apply(eraseAt({0, 0}, 3, 3)));
    EXPECT_EQ(rig.removed, (std::vector<ObjectId>{corner}));
    // A zero width, a negative height and a start outside the map each scan nothing, yet each
    // still answers true.
    for (const UndoAction& r : {eraseAt({1, 0}, 0, 3), eraseAt({1, 0}, 3, -1), eraseAt({40, 40}, 3, 3)})
        EXPECT_TRUE(ObjectEraserTool(true).apply(r));
    EXPECT_TRUE(onMap(rig, beside));
    EXPECT_EQ(rig.undo.size(), 1u);
    EXPECT_EQ(rig.closedDialogs, 4) << "every erase closes the unit dialog";
    EXPECT_EQ(rig.refreshes, 4);
    // This hook is global. With no session, apply answers false before closing any dialog.
    editorCalls.session = [] { return static_cast<GameSession*>(nullptr); };
    EXPECT_FALSE(ObjectEraserTool(true).apply(eraseAt({1, 0}, 1, 1)));
    EXPECT_EQ(rig.closedDialogs, 4);
}

TEST(ObjectDragDrop, a_one_cell_object_moves_to_the_cell_with_its_draw_position_and_links)
{
    ToolRig rig;
    const ObjectId id = rig.place(4, {3, 4}, ToolRig::unitType, rig.unitProperties);
    EXPECT_TRUE(ObjectDragDropTool(true).apply(moveTo(id, {10, 12})));
    const ObjectEntry* o = rig.session->mapStore.getObject(id);
    EXPECT_EQ((Point<int>{o->x, o->y}), (Point<int>{10, 12}));
    // The high half is 32 x (10 + 12) + 64 = 768.
    EXPECT_EQ(o->drawKey >> 16, 768u);
    // The low half is 64 x (12 - 10) + 16384 = 16512.
    EXPECT_EQ(o->drawKey & 0xFFFF, 16512u);
    EXPECT_EQ(rig.at({10, 12}), (std::vector<ObjectId>{id}));
    EXPECT_TRUE(rig.at({3, 4}).empty());
    ASSERT_EQ(rig.undo.size(), 1u);
    EXPECT_EQ(rig.undo[0].kind, UNDO_MOVED_OBJECT);
    EXPECT_EQ(rig.undo[0].objectId, id);
    EXPECT_EQ(rig.undo[0].typeId, ToolRig::unitType);
    // The undo record keeps the old cell, so replaying it moves the object back.
    EXPECT_EQ((Point<int>{rig.undo[0].x, rig.undo[0].y}), (Point<int>{3, 4}));
}

TEST(ObjectDragDrop, a_two_by_two_building_lands_one_cell_further_and_its_record_puts_it_back)
{
    ToolRig rig;
    const ObjectId id = rig.place(4, {5, 6}, ToolRig::houseType, rig.houseProperties);
    const ObjectEntry before = *rig.session->mapStore.getObject(id);
    EXPECT_TRUE(ObjectDragDropTool(true).apply(moveTo(id, {10, 12})));
    const ObjectEntry* o = rig.session->mapStore.getObject(id);
    // The target is the near corner of the footprint; the anchor is the far corner, one cell
    // further on each axis.
    EXPECT_EQ((Point<int>{o->x, o->y}), (Point<int>{11, 13}));
    for (const Point<int> cell : {Point<int>{10, 12}, Point<int>{11, 12}, Point<int>{10, 13}, Point<int>{11, 13}})
        EXPECT_EQ(rig.at(cell), (std::vector<ObjectId>{id})) << cell.x << "," << cell.y;
    ASSERT_EQ(rig.undo.size(), 1u);
    // Replaying the record moves the house back to its old anchor with its old draw key.
    EXPECT_TRUE(ObjectDragDropTool(false).apply(rig.undo[0]));
    EXPECT_EQ(rig.undo.size(), 1u) << "a replay records nothing";
    EXPECT_EQ(o->x, before.x);
    EXPECT_EQ(o->y, before.y);
    EXPECT_EQ(o->drawKey, before.drawKey);
    // Anchored at (5, 6), the house covers (4, 5).
    EXPECT_EQ(rig.at({4, 5}), (std::vector<ObjectId>{id}));
    EXPECT_TRUE(rig.at({11, 13}).empty());
}

TEST(ObjectDragDrop, refused_moves_answer_false_and_change_nothing)
{
    ToolRig rig;
    const ObjectId unit = rig.place(4, {3, 4}, ToolRig::unitType, rig.unitProperties);
    const ObjectId house = rig.place(4, {6, 6}, ToolRig::houseType, rig.houseProperties);
    const ObjectId bare = rig.place(4, {8, 8}, ToolRig::bareType);
    // Type 77 gets a properties record on the next line but has no graphics group.
    const ObjectId groupless = rig.place(4, {9, 9}, 77);
    rig.properties(77, 1);
    // The blocking object belongs to player 5, at the cell that the unit and the house footprint
    // try to enter.
    rig.place(5, {12, 3}, ToolRig::bareType, 0, ToolRig::blockingBit);
    struct Case {
        ObjectId id;
        Point<int> cell;
        const char* why;
    };
    for (const Case& c : {Case{house, {10, 15}, "footprint past the last row"},
                          {unit, {3, 16}, "below the map"},
                          {unit, {-1, 4}, "left of the map"},
                          {unit, {12, 3}, "blocked cell"},
                          {house, {11, 2}, "footprint meets the blocked cell"},
                          {bare, {2, 2}, "no properties record"},
                          {groupless, {2, 2}, "no graphics group"},
                          {0, {2, 2}, "no object"},
                          {0x4000FFFF, {2, 2}, "unknown object"}}) {
        // Snapshot of the three occupied cells, compared after each refused move.
        const std::vector<std::vector<ObjectId>> cells = {rig.at({3, 4}), rig.at({6, 6}), rig.at({8, 8})};
        EXPECT_FALSE(ObjectDragDropTool(true).apply(moveTo(c.id, c.cell))) << c.why;
        EXPECT_EQ(cells, (std::vector<std::vector<ObjectId>>{rig.at({3, 4}), rig.at({6, 6}), rig.at({8, 8})}));
    }
    EXPECT_EQ(rig.session->mapStore.getObject(unit)->drawKey, ToolRig::drawKeyOf({3, 4}));
    EXPECT_TRUE(rig.undo.empty());
    // The house lands with its anchor at (11, 15), the last row, while (10, 15) would put it at
    // row 16.
    EXPECT_TRUE(ObjectDragDropTool(true).apply(moveTo(house, {10, 14}))) << "the last row itself is fine";
}
