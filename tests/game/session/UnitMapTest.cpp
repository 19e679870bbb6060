// Units and the map: clearing the map, and the amounts of resource objects.
#include "UnitRecords.h"
#include "fixtures/HeardEvents.h"

#include <gtest/gtest.h>

namespace {

using namespace Fields;

struct UnitMap : UnitRecords {
    // Natural objects of the types 8 and 9 keep a unit record behind their object.
    RecordHandle resourceProps(uint16_t typeId, uint16_t typeNumber, uint8_t unitClass, uint16_t maxAmount,
                               double growTime)
    {
        const RecordHandle p = sample.add(s.tables.UnitProperties, [&](uint8_t* d) {
            writeField(d, UnitProperties::UnitClass, unitClass);
            writeField(d, UnitProperties::TypeId, typeId);
            writeField(d, UnitProperties::StoreCapacity, maxAmount);
            writeField(d, UnitProperties::TradeValue, growTime);
        });
        sample.db->link(s.relations.unitType2property, sample.unitType(typeNumber), p);
        return p;
    }
    ObjectEntry* entryOf(ObjectId id) { return s.mapStore.getObject(id); }
    // The top bit of anim[0] is masked off, leaving the value the table calls the frame.
    uint32_t frame(ObjectId id) { return entryOf(id)->anim[0] & 0x7FFFFFFFu; }
};

TEST_F(UnitMap, clearing_destroys_every_unit_and_empties_the_map)
{
    s.mapStore.setSize(32, 32);
    const RecordHandle house = props(85, 2, 100), man = props(45, 1, 10), tree = props(9, 6, 0);
    const RecordHandle building = placed(4, house, {5, 5});
    placed(5, house, {9, 9});
    // Given a building handle instead of a cell, newUnit creates the man inside that building. He
    // still has a unit record, making five in all.
    s.newUnit(4, man, building, 0, 0);
    placed(4, man, {12, 3});
    const RecordHandle resource = s.newUnit(3, tree, Point<int>{20, 20}, 0, 0);
    ASSERT_NE(resource, 0u);
    ASSERT_EQ(count(s.tables.Units), 5u);

    s.clearMap();
    EXPECT_EQ(count(s.tables.Units), 0u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(s.mapStore.getCellValue({x, y}), MapStore::ListEnd) << x << "," << y;
    EXPECT_NE(s.getPlayer(4), 0u) << "players stay";

    // With no units only the map store is emptied.
    s.clearMap();
    EXPECT_EQ(count(s.tables.Units), 0u);
}

TEST_F(UnitMap, resource_amounts_change_within_six_bits_and_show_their_stage)
{
    s.mapStore.setSize(16, 16);
    // Gives type 30 the supertype that the regrowing rows of the table depend on.
    sample.supertype(30, 1035);
    struct Case {
        const char* name;
        PlayerId owner;
        uint16_t type;
        uint8_t unitClass;
        uint16_t maxAmount;
        double growTime;
        uint32_t start;
        int32_t delta;
        bool result;
        uint32_t amount;
        bool destroyed;
        int32_t frame; // -1: slot 0 untouched
    };
    // The amount is lastWord's low six bits. In "capped at 63", 60 + 10 = 70 is clipped to 63.
    // Going down to 0 returns false and destroys the object only when growTime is 0. "Grown back
    // in full" starts from 6 with bit 0x80 set and reaches the maximum of 8. For regrowing type 30
    // the call reports true even though the object is destroyed.
    const Case cases[] = {
        {"used up exactly, never grows", 3, 8, 6, 3, 0.0, 3, -3, false, 0, true, -1},
        {"overdrawn, never grows", 3, 8, 6, 5, 0.0, 5, -7, false, 0, true, -1},
        {"partly taken", 3, 8, 6, 3, 5.0, 3, -2, true, 1, false, 5},
        {"capped at 63", 3, 8, 6, 60, 5.0, 60, 10, true, 63, false, 0},
        {"animal stage", 2, 50, 5, 8, 5.0, 4, -2, true, 2, false, 21},
        {"plant stage", 3, 8, 6, 8, 5.0, 8, -6, true, 2, false, 9},
        {"grown back in full", 3, 30, 6, 8, 5.0, 6 | 0x80, 2, true, 8, false, 1},
        {"regrowing type used up", 3, 30, 6, 8, 5.0, 2, -2, true, 0, true, -1},
        {"used up, grows again", 3, 8, 6, 8, 5.0, 1, -1, false, 0, false, 11},
        {"no change", 3, 8, 6, 8, 0.0, 4, 0, true, 4, false, -1},
        {"other category", 3, 8, 2, 8, 5.0, 4, -1, true, 3, false, -1},
    };
    IGViewEnvironment root{Rect{0, 0, 100, 100}};
    HeardEvents& listener = *new HeardEvents(&root);
    // The listener hears only events of kind 0x20000. It is used to count one event per non-zero
    // change of a surviving object.
    root.listeners[&listener] = 0x20000;
    uint16_t typeId = 500;
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh typeId per row gives each case its own property record. That record is linked to
        // the row's unit type.
        const RecordHandle p = resourceProps(++typeId, c.type, c.unitClass, c.maxAmount, c.growTime);
        // Each case gets its own cell in row 8, x 1 to 11, so the objects never share a cell.
        const Point<int> cell{++x, 8};
        const RecordHandle record = s.newUnit(c.owner, p, cell, 0, 0);
        ASSERT_NE(record, 0u);
        // Buildings stand on the cell beyond their corner.
        const ObjectId id = c.unitClass == 2 ? s.getUnitsObjectId(record) : s.getMapResourceId(cell);
        ASSERT_NE(entryOf(id), nullptr);
        // Writing lastWord directly replaces whatever amount newUnit stored, so each row starts
        // from its own start value.
        entryOf(id)->lastWord = c.start;
        const uint32_t before = entryOf(id)->anim[0];
        listener.heard.clear();
        EXPECT_EQ(s.changeMapResourceAmount(id, c.delta), c.result);
        EXPECT_EQ(entryOf(id)->lastWord & 0x3F, c.amount);
        EXPECT_EQ((entryOf(id)->flags & ObjectFlags::Destroyed) != 0, c.destroyed);
        if (c.frame >= 0) {
            EXPECT_EQ(frame(id), uint32_t(c.frame));
        } else if (!c.destroyed) {
            EXPECT_EQ(entryOf(id)->anim[0], before);
        }
        if (!c.destroyed) {
            EXPECT_EQ(listener.heard.size(), c.delta ? 1u : 0u);
        }
        if (c.type == 30 && c.amount == 8) {
            // On reaching the full amount of 8, type 30 must drop bit 0x80.
            EXPECT_EQ(entryOf(id)->lastWord & 0x80, 0u);
        }
        // A used-up resource keeps only its properties behind the object.
        if (c.owner == ResourcePlayer && !c.result) {
            EXPECT_EQ(entryOf(id)->recordHandle, p);
        }
    }
    // An id with no object makes the call return false.
    EXPECT_FALSE(s.changeMapResourceAmount(0x3000FFFF, -1)) << "no such object";
}

TEST_F(UnitMap, a_used_up_resource_unlocks_its_neighbours_for_every_player)
{
    s.mapStore.setSize(16, 16);
    const RecordHandle tree = props(8, 6, 0), other = props(9, 6, 0);
    // The used resource is at (0, 5). (1, 6) is its diagonal neighbour, and (2, 5) is two cells
    // east of it.
    const ObjectId used = s.getUnitsObjectId(s.newUnit(3, tree, Point<int>{0, 5}, 0, 0));
    s.newUnit(3, other, Point<int>{1, 6}, 0, 0);
    s.newUnit(3, other, Point<int>{2, 5}, 0, 0);
    const ObjectId near = s.getMapResourceId(Point<int>{1, 6}), far = s.getMapResourceId(Point<int>{2, 5});
    ASSERT_NE(near, 0u);
    ASSERT_NE(far, 0u);
    for (ObjectId id : {near, far})
        s.mapStore.getObject(id)->lastWord |= 0x300; // locked for players 4 and 5
    // Taking 2 from an amount of 2 uses the tree up, so the call returns false.
    s.mapStore.getObject(used)->lastWord = 2;
    EXPECT_FALSE(s.changeMapResourceAmount(used, -2));
    // Both players' lock bits are cleared on the diagonal neighbour.
    EXPECT_EQ(s.mapStore.getObject(near)->lastWord & 0x300, 0u);
    EXPECT_EQ(s.mapStore.getObject(far)->lastWord & 0x300, 0x300u) << "two cells away";
}

} // namespace
