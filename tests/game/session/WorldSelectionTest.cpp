/*
 * Checks the selection of GameSession. addSelection and removeSelection set and clear bit 0x10 of
 * a map object's flags, may change the marker in the top byte depending on owner and viewer, and
 * keep ids in an ordered set. Numbered slots 1 to 10, held in slots[0..9], copy ids to and from
 * the selection. The fixture makes players 4 and 5 and two properties records, a person of type 45
 * and a building of type 85, and reads flags straight from the map objects.
 */
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Selection : WorldRecords {
    void SetUp() override
    {
        WorldRecords::SetUp();
        s.newMap(32, 32);
        player(4, 1);
        player(5, 2);
        person = props(type(45), 1);
        building = props(type(85), 2);
    }
    ObjectId idOf(RecordHandle unit) { return s.getUnitsObjectId(unit); }
    uint32_t marker(ObjectId id) { return s.mapStore.getObject(id)->flags >> 24; }
    bool selectedFlag(ObjectId id) { return s.mapStore.getObject(id)->flags & 0x10; }

    RecordHandle person = 0, building = 0;
};

TEST_F(Selection, selecting_marks_named_units_of_players_and_deselecting_restores_their_marker)
{
    struct Case {
        const char* what;
        PlayerId owner;
        bool person;
        uint32_t markerBefore;
        PlayerId me;
        uint32_t markerSelected;
        uint32_t markerAfter;
    };
    // Only a person with marker 0 owned by a recorded player 4 or 5 gets marker 16. Deselecting
    // then leaves 6 when the viewer is another player and 0 when it is the owner. A kept marker, a
    // building, resource player 3, unrecorded player 7 and player 12 keep their marker.
    const Case cases[] = {
        {"person of player 5 seen by player 4", 5, true, 0, 4, 16, 6},
        {"person of player 5 seen by player 5", 5, true, 0, 5, 16, 0},
        {"building of player 5", 5, false, 0, 4, 0, 0},
        {"a kept marker 3", 5, true, 3, 4, 3, 3},
        {"person of a player without record", 7, true, 0, 4, 0, 0},
        {"resource of player 3", 3, true, 9, 4, 9, 9},
        {"player 12", 12, true, 0, 4, 0, 0},
    };
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses a fresh unit one cell further along row 3.
        const ObjectId id = idOf(unitAt(c.owner, c.person ? person : building, {x++, 3}));
        ASSERT_NE(id, 0u);
        // Bit 0x1 is set with the marker. The last check masks off the marker byte and 0x10 and
        // expects the low flags, 0x41 in all, as they were.
        s.mapStore.getObject(id)->flags |= c.markerBefore << 24 | 0x1;
        s.myPlayerId = c.me;
        s.addSelection(id);
        EXPECT_TRUE(selectedFlag(id));
        EXPECT_TRUE(s.selection.contains(id));
        EXPECT_EQ(marker(id), c.markerSelected);
        s.removeSelection(id);
        EXPECT_FALSE(selectedFlag(id));
        EXPECT_FALSE(s.selection.contains(id));
        EXPECT_EQ(marker(id), c.markerAfter);
        EXPECT_EQ(s.mapStore.getObject(id)->flags & 0x00FFFFEF, 0x41u) << "other flags untouched";
    }
}

TEST_F(Selection, destroyed_or_unknown_objects_are_not_selected_and_ids_are_kept_once_in_unsigned_order)
{
    const ObjectId a = idOf(unitAt(4, person, {1, 1}));
    const ObjectId high = idOf(unitAt(8, person, {2, 1}));
    const ObjectId gone = idOf(unitAt(5, person, {3, 1}));
    s.mapStore.getObject(gone)->flags |= ObjectFlags::Destroyed;
    s.addSelection(high);
    s.addSelection(a);
    s.addSelection(a);
    s.addSelection(gone);
    s.addSelection(0x4FFFFFF0);
    // a, owned by player 4, sorts before high, owned by player 8. The duplicate add, the destroyed
    // object and the id with no object all leave the set unchanged.
    EXPECT_EQ(std::vector<ObjectId>(s.selection.begin(), s.selection.end()), (std::vector<ObjectId> {a, high}));
    EXPECT_FALSE(selectedFlag(gone));

    s.selection.insert(0x4FFFFFF0); // an id whose object is gone
    // clearSelection must empty the set even for an id that has no object to unflag.
    s.clearSelection();
    EXPECT_TRUE(s.selection.empty());
    EXPECT_FALSE(selectedFlag(a));
    EXPECT_FALSE(selectedFlag(high));
}

TEST_F(Selection, slots_take_the_selection_give_it_back_and_ignore_numbers_outside_one_to_ten)
{
    const ObjectId a = idOf(unitAt(4, person, {1, 1}));
    const ObjectId b = idOf(unitAt(4, person, {2, 1}));
    const ObjectId c = idOf(unitAt(4, person, {3, 1}));
    using Ids = std::set<ObjectId>;
    // Slot numbers start at 1, so slots[0] is slot 1 and slots[2] is slot 3.
    s.slots[0] = {a};
    s.slots[2] = {c};
    s.addSelection(a);
    s.addSelection(b);

    for (int32_t bad : {0, 11, -1}) {
        s.addToSlot(bad);
        s.addFromSlot(bad);
        s.clearSlot(bad);
    }
    EXPECT_EQ(s.slots[0], (Ids {a})) << "no cleanup for a bad number";

    // Slot 3 receives the selection on top of its own c, and a, being selected, is taken out of
    // slot 1. The selection itself does not change.
    s.addToSlot(3);
    EXPECT_EQ(s.slots[0], Ids {});
    EXPECT_EQ(s.slots[2], (Ids {a, b, c}));
    EXPECT_EQ(s.selection, (Ids {a, b}));

    s.clearSelection();
    s.addSelection(c);
    s.slots[2] = {a, c};
    // The slot's ids join the selection and get the selected flag, and the slot keeps them.
    s.addFromSlot(3);
    EXPECT_EQ(s.selection, (Ids {a, c}));
    EXPECT_TRUE(selectedFlag(a));
    EXPECT_EQ(s.slots[2], (Ids {a, c}));

    s.clearSlot(3);
    EXPECT_EQ(s.slots[2], Ids {});
    EXPECT_TRUE(selectedFlag(a)) << "clearing a slot leaves the objects alone";
}

TEST_F(Selection, a_slot_drops_the_ids_of_objects_destroyed_since_instead_of_selecting_them)
{
    const ObjectId a = idOf(unitAt(4, person, {1, 1}));
    const ObjectId gone = idOf(unitAt(4, person, {2, 1}));
    s.slots[4] = {a, gone};
    // resetObject followed by deleteObject leaves the id with no object.
    s.mapStore.resetObject(gone);
    s.mapStore.deleteObject(gone);
    ASSERT_EQ(s.mapStore.getObject(gone), nullptr);
    // Slot 5 is slots[4]; the missing id is removed from the slot as well as kept out of the
    // selection.
    s.addFromSlot(5);
    EXPECT_EQ(s.selection, (std::set<ObjectId> {a}));
    EXPECT_EQ(s.slots[4], (std::set<ObjectId> {a}));
}

} // namespace
