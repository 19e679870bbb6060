/*
 * Tests how getOrderedDrawList orders a screen area's objects. Cells are swept in zigzags from a
 * start cell six rows above the area. Within a cell, objects go by depth (pixel y), with larger
 * ids first on a tie. A structure of a player other than 0 stands for its cell, two structures
 * that block each other are released by ascending id, and topmost objects are listed last.
 * DrawOrderMap holds a map with players 0 and 4 and places objects, optionally across several
 * cells, before listing the ids.
 */
#include "game/mapview/DrawOrder.h"

#include "functional/paint/InGamePainterEnvironment.h"
#include "game/core/CommandMap.h"
#include "game/map/MapStore.h"
#include "game/mapview/MapViewHooks.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The sweep of this area starts at cell (64, 58): its first zigzag visits
// (64, 58), (65, 58), (65, 59), and the second (64, 58), (64, 59), (65, 59).
const Rect centre{16384, 4096, 0, 0};

struct DrawOrderMap {
    // A MapStore built with a null first argument and 0, with no session behind it.
    std::unique_ptr<MapStore> map = std::make_unique<MapStore>(nullptr, 0);

    DrawOrderMap()
    {
        map->initPlayer(0, 0);
        map->initPlayer(4, 0);
    }

    // Pixel x comes from the home cell. Pixel y is passed freely, because it serves as the depth.
    ObjectId add(uint8_t player, Point<int> home, uint16_t pixelY, uint32_t flags = 0)
    {
        ObjectEntry e{};
        e.x = uint16_t(home.x);
        e.y = uint16_t(home.y);
        e.typeId = 1;
        e.flags = flags;
        e.setPixels(uint16_t(64 * (home.y - home.x) + 16384), pixelY);
        const ObjectId id = map->newObject(player, e);
        map->insertObject(id);
        return id;
    }

    // Links an object into one more cell's chain, as a footprint would.
    void alsoIn(ObjectId id, Point<int> cell)
    {
        ObjectEntry* e = map->getObject(id);
        const Point<int> home{e->x, e->y};
        // Clearing OnMap lets insertObject link the object a second time. The home cell is put
        // back afterwards, so only the chain changes.
        e->flags &= ~ObjectFlags::OnMap;
        e->x = uint16_t(cell.x);
        e->y = uint16_t(cell.y);
        map->insertObject(id);
        e->x = uint16_t(home.x);
        e->y = uint16_t(home.y);
    }

    std::vector<uint32_t> order(const Rect& area = centre) const
    {
        std::vector<DrawListEntry> list;
        getOrderedDrawList(list, *map, area);
        std::vector<uint32_t> ids;
        for (const DrawListEntry& e : list) {
            // Every entry of these maps is expected in pass 0.
            EXPECT_EQ(e.drawPass, 0);
            ids.push_back(e.objectId);
        }
        return ids;
    }
};

} // namespace

TEST(DrawOrder, an_empty_area_is_still_swept_from_six_rows_above)
{
    Point<int> origin{0, 0};
    int32_t columns = 0, steps = 0;
    computeSweepArea(centre, origin, columns, steps);
    // The area's pixel point (16384, 4096) is cell (64, 64), and the sweep starts six rows above,
    // at (64, 58).
    EXPECT_EQ(origin, (Point<int>{64, 58}));
    EXPECT_EQ(columns, 12);
    EXPECT_EQ(steps, 37);

    Point<int> p{3, 3};
    // Mode 0 steps x by one and mode 1 steps y by one.
    stepSweep(p, 0);
    EXPECT_EQ(p, (Point<int>{4, 3}));
    stepSweep(p, 1);
    EXPECT_EQ(p, (Point<int>{4, 4}));
}

TEST(DrawOrder, objects_of_one_cell_go_together_by_depth_then_larger_id)
{
    DrawOrderMap f;
    const Point<int> cell{66, 62};
    const ObjectId low = f.add(4, cell, 200);
    const ObjectId high = f.add(4, cell, 150);
    const ObjectId tieA = f.add(4, cell, 180);
    const ObjectId tieB = f.add(4, cell, 180);
    ASSERT_LT(tieA, tieB);
    // Smallest pixel y first: 150, then the two 180s with the larger id first, then 200.
    EXPECT_EQ(f.order(), (std::vector<uint32_t>{high, tieB, tieA, low}));
}

TEST(DrawOrder, a_structure_stands_for_its_cell_wherever_it_lies_in_the_chain)
{
    DrawOrderMap f;
    const Point<int> cell{66, 62};
    const ObjectId unit = f.add(4, cell, 100);
    const ObjectId building = f.add(4, cell, 300, OBJECT_FLAG_STRUCTURE);
    const ObjectId after = f.add(4, cell, 50);
    TopmostHeap topmost;
    // The building stands for the cell, even with one unit linked before it and one after.
    EXPECT_EQ(getCellDrawObject(*f.map, cell, topmost), building);
    // A player-0 object with the structure bit is ordinary: the last one stands.
    DrawOrderMap g;
    const ObjectId ghost = g.add(0, cell, 100, OBJECT_FLAG_STRUCTURE);
    const ObjectId last = g.add(4, cell, 90);
    EXPECT_EQ(getCellDrawObject(*g.map, cell, topmost), last);
    EXPECT_EQ(g.order(), (std::vector<uint32_t>{last, ghost}));
    (void)unit;
    (void)after;
    EXPECT_TRUE(topmost.empty());
}

TEST(DrawOrder, a_two_node_cycle_is_released_in_ascending_id_order)
{
    DrawOrderMap f;
    // The second structure lies between two cells of the first in one zigzag.
    const ObjectId lower = f.add(4, {65, 58}, 100, OBJECT_FLAG_STRUCTURE);
    const ObjectId upper = f.add(4, {64, 58}, 120, OBJECT_FLAG_STRUCTURE);
    f.alsoIn(upper, {65, 59});
    ASSERT_LT(lower, upper);
    EXPECT_EQ(f.order(), (std::vector<uint32_t>{lower, upper}));

    // Without the cycle the zigzag puts the upper one first.
    DrawOrderMap g;
    const ObjectId first = g.add(4, {65, 58}, 100, OBJECT_FLAG_STRUCTURE);
    const ObjectId second = g.add(4, {64, 58}, 120, OBJECT_FLAG_STRUCTURE);
    // With no footprint on (65, 59), the cell swept first, (64, 58), gives its structure first.
    EXPECT_EQ(g.order(), (std::vector<uint32_t>{second, first}));
}

TEST(DrawOrder, a_topmost_object_over_several_cells_comes_last_once)
{
    DrawOrderMap f;
    const ObjectId top = f.add(4, {64, 58}, 10, OBJECT_FLAG_TOPMOST);
    f.alsoIn(top, {65, 58});
    f.alsoIn(top, {65, 59});
    const ObjectId top2 = f.add(4, {66, 60}, 5, OBJECT_FLAG_TOPMOST);
    const ObjectId unit = f.add(4, {66, 62}, 400);
    // Smallest pixelY first among the topmost ones.
    EXPECT_EQ(f.order(), (std::vector<uint32_t>{unit, top2, top}));
    // In an ordinary object's home cell it also joins that cell's group.
    // (66, 60) and (66, 62) share no zigzag, so both are ready at once, by id.
    const ObjectId neighbour = f.add(4, {66, 60}, 30);
    ASSERT_LT(unit, neighbour);
    // top2 appears twice: once in the group of its home cell (66, 60), before neighbour with pixel
    // y 30, and once more in the topmost tail.
    EXPECT_EQ(f.order(), (std::vector<uint32_t>{unit, top2, neighbour, top2, top}));
}

TEST(DrawOrder, an_area_off_the_map_lists_nothing)
{
    DrawOrderMap f;
    f.add(4, {64, 58}, 100);
    f.add(4, {0, 0}, 0);
    // The area lies far off the map, so nothing is listed, although the map has objects.
    EXPECT_TRUE(f.order(Rect{-200000, -200000, 100, 100}).empty());
    EXPECT_FALSE(f.order().empty());
}

TEST(DrawOrder, check_order_orders_the_named_session_and_answers_nothing)
{
    // The hooks let callCommand reach "check-order". They are reset at the end so later tests
    // start without them.
    installMapViewHooks();
    GameSession session;
    MapStore& map = session.mapStore;
    map.initPlayer(4, 0);
    ObjectEntry e{};
    e.x = 64;
    e.y = 58;
    e.typeId = 1;
    e.flags = OBJECT_FLAG_STRUCTURE;
    const ObjectId id = map.newObject(4, e);
    map.insertObject(id);
    const int32_t changes = map.getChangeCount();
    std::vector<std::string> none;
    EXPECT_EQ(callCommand("check-order", none), "");  // no session named yet
    drawOrderSession = &session;
    EXPECT_EQ(callCommand("check-order", none), "");
    drawOrderSession = nullptr;
    // The command changes nothing on the map: the change count and the object's cell are the same.
    EXPECT_EQ(map.getChangeCount(), changes);
    EXPECT_EQ(map.getObject(id)->x, 64);
    setPainterEnvironmentHooks({});
    setGameSessionHooks({});
}
