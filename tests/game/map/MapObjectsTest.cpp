/*
 * Exercises how the map store places objects. Each object is created through its player's manager,
 * linked into per-cell lists from one fixed pool of links by setObject or insertObject, and
 * unlinked by resetObject. The fixture loads graphics groups, whose footprints decide how many
 * cells an object covers, and gives all 16 players a manager that can create objects, so place()
 * can go straight from newObject to setObject. Later tests follow cell flags, owners, blocking,
 * destruction, running out of links and clearAll. Stand-alone tests cover player managers, id
 * look-up, terrain validation and footprint centres.
 */
#include "MapTestSupport.h"
#include "fixtures/GfxGroupEntries.h"
#include "game/gfx/MapMgr.h"
#include "game/map/ObjectManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Group 0: no footprint; 1: 3 x 2; 2: 16 x 16; 3: 4 x 4.
struct ObjectsFixture : ::testing::Test {
    // Groups are added before setGfxMgr hands the map the manager. Every player 0 to 15 gets a
    // manager made with second argument 0, the kind whose newObject succeeds;
    // second_init_logs_and_keeps_the_first_manager shows argument 1 refusing it.
    void SetUp() override
    {
        // Group 0 gets no footprint entry, so objects of type 0 cover only their home cell.
        groups.gfx.addGroupFromCache("none", 0);
        groups.addFootprint(1, "small", 3, 2);
        groups.addFootprint(2, "huge", 16, 16);
        groups.addFootprint(3, "square", 4, 4);
        map->setGfxMgr(&groups.gfx);
        for (uint8_t p = 0; p < 16; ++p)
            map->initPlayer(p, 0);
    }

    // Creates the entry through the owner's manager, then links it into every cell under its
    // footprint; cellFlags becomes the entry's cellFlagBits.
    ObjectId place(uint8_t player, int x, int y, uint32_t type = 0, uint32_t cellFlags = 0)
    {
        const ObjectId id = map->newObject(player, entryAt(x, y, type, cellFlags));
        map->setObject(id);
        return id;
    }

    GfxGroupArchive groups;
    std::unique_ptr<MapStore> map = makeMap();
};

TEST_F(ObjectsFixture, fresh_map_is_empty_and_the_first_object_takes_link_zero)
{
    // Samples 16 cells spread over the 256 x 256 grid, with x the low byte of i and y the high
    // byte; i = 4099 checks cell (3, 16).
    for (int i = 0; i < 65536; i += 4099)
        EXPECT_EQ(map->getCellValue({ i & 255, i >> 8 }), MapStore::ListEnd);
    EXPECT_EQ(map->getWidth(), 256u);
    const ObjectId id = place(4, 7, 9);
    // A cell's value is the index of the first link in its list, and a fresh pool hands out link 0
    // first.
    EXPECT_EQ(map->getCellValue({ 7, 9 }), 0u);
    EXPECT_EQ(map->getLink(0).objectId, id);
}

TEST_F(ObjectsFixture, footprint_covers_cells_up_and_left_of_home_and_is_clipped_at_the_edge)
{
    // Type 1 is 3 x 2 with its home as the bottom-right cell, so home (10, 5) covers x 8..10 and y
    // 4..5. For b at (1, 0) the same shape would reach x -1 and y -1, so only (0, 0) and (1, 0)
    // are linked.
    const ObjectId a = place(4, 10, 5, 1);
    const ObjectId b = place(4, 1, 0, 1);
    const ObjectId c = place(4, 20, 20, 0); // group without footprint flag covers one cell
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 25; ++x) {
            const bool inA = x >= 8 && x <= 10 && y >= 4 && y <= 5;
            const bool inB = x <= 1 && y == 0;
            std::vector<ObjectId> expected;
            if (inA)
                expected.push_back(a);
            if (inB)
                expected.push_back(b);
            // Scans a window wider than both footprints, so the cells just outside them must be
            // empty too.
            EXPECT_EQ(cellList(*map, { x, y }), expected) << x << "," << y;
        }
    EXPECT_THAT(cellList(*map, { 20, 20 }), ElementsAre(c));
    // The cell left of c stays empty, which shows that a group without a footprint links a single
    // cell.
    EXPECT_THAT(cellList(*map, { 19, 20 }), IsEmpty());

    // Resetting unlinks every covered cell and clears OnMap but keeps the entry, since getObject
    // still returns it.
    map->resetObject(a);
    map->resetObject(b);
    EXPECT_THAT(cellList(*map, { 8, 4 }), IsEmpty());
    EXPECT_THAT(cellList(*map, { 0, 0 }), IsEmpty());
    EXPECT_EQ(map->getObject(a)->flags & ObjectFlags::OnMap, 0u);
}

TEST_F(ObjectsFixture, list_order_set_puts_front_insert_puts_back_and_double_set_links_once)
{
    // setObject links at the front of a cell's list, so b, placed after a, comes first. Calling
    // setObject again on b, which is already on the map, adds no second link, and insertObject
    // appends c at the back.
    const ObjectId a = place(4, 3, 3);
    const ObjectId b = place(5, 3, 3);
    map->setObject(b);
    const ObjectId c = map->newObject(6, entryAt(3, 3));
    map->insertObject(c);
    EXPECT_THAT(cellList(*map, { 3, 3 }), ElementsAre(b, a, c));

    map->resetObject(a);
    EXPECT_THAT(cellList(*map, { 3, 3 }), ElementsAre(b, c));
    // Resetting an object that is already off the map leaves the list as it is.
    map->resetObject(a); // not on the map: nothing
    map->resetObject(c);
    EXPECT_THAT(cellList(*map, { 3, 3 }), ElementsAre(b));
}

TEST_F(ObjectsFixture, links_are_reused_after_unlinking_across_many_cells)
{
    std::vector<ObjectId> ids;
    // Fifty objects share a 7 x 5 block, several to a cell, with owners cycling through players 4
    // to 11.
    for (int i = 0; i < 50; ++i)
        ids.push_back(place(uint8_t(4 + i % 8), i % 7, i % 5));
    // Unlinks every even index, which leaves 25 objects and frees links in the middle of many
    // lists.
    for (size_t i = 0; i < ids.size(); i += 2)
        map->resetObject(ids[i]);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (ObjectId id : cellList(*map, { x, y })) {
                const ObjectEntry* e = map->getObject(id);
                EXPECT_EQ(e->x, x);
                EXPECT_EQ(e->y, y);
                // Every id still listed must sit at an odd index of ids (one that was not reset)
                // and at its own home cell.
                EXPECT_EQ((std::find(ids.begin(), ids.end(), id) - ids.begin()) % 2, 1);
            }
    size_t linked = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            linked += cellList(*map, { x, y }).size();
    // The 25 odd-indexed objects are type 0 and cover one cell each, so exactly 25 links stay in
    // use.
    EXPECT_EQ(linked, 25u);
}

TEST_F(ObjectsFixture, cell_flags_skip_owner_one_and_follow_the_objects)
{
    // Player 1's flag bits 0x0F are not counted into the cell at all.
    const ObjectId neutral = place(1, 2, 2, 0, 0x0F);
    EXPECT_EQ(map->getCellFlags({ 2, 2 }), 0);
    const ObjectId a = place(4, 2, 2, 0, 0x130);
    // The cell keeps its flags as one byte, so player 4's 0x130 reads back as 0x30.
    // updateCellFlags returns the full combined value, again without the bits of player 1's
    // object.
    EXPECT_EQ(map->getCellFlags({ 2, 2 }), 0x30);
    EXPECT_EQ(map->updateCellFlags({ 2, 2 }), 0x130u);
    // Unlinking the only counted object drops the cell back to 0.
    map->resetObject(a);
    EXPECT_EQ(map->getCellFlags({ 2, 2 }), 0);
    (void)neutral;
}

// Flags gone stale (bits changed after placing) are read again inside the
// map's size only, as updateCellFlags reads a cell; cells beyond it keep theirs.
TEST_F(ObjectsFixture, all_cell_flags_are_read_again_within_the_maps_size)
{
    // The fixed seed makes the placements, the types 0..3 and the 9-bit flag values repeat on
    // every run.
    std::mt19937 rng(58);
    std::vector<ObjectId> placed;
    for (int i = 0; i < 400; ++i)
        placed.push_back(place(uint8_t(1 + rng() % 12), int(rng() % 256), int(rng() % 256), rng() % 4,
                               uint32_t(rng() % 0x200)));
    // Changes the bits of about half the objects after placing, so their cells' stored flags are
    // stale until they are computed again.
    for (ObjectId id : placed)
        if (rng() % 2)
            map->getObject(id)->cellFlagBits = uint32_t(rng() % 0x200);
    // Snapshot of every cell's stored byte, used for the cells that setSize leaves outside the
    // map.
    std::vector<uint8_t> before(MapStore::CellCount);
    for (uint32_t i = 0; i < MapStore::CellCount; ++i)
        before[i] = map->getCellFlags({ int(i % 256), int(i / 256) });
    // Shrinks the map to 200 x 90; updateAllCellFlags is expected to touch only cells with x < 200
    // and y < 90.
    map->setSize(200, 90);
    map->updateAllCellFlags();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint8_t flags = map->getCellFlags({ x, y });
            if (x >= 200 || y >= 90) {
                ASSERT_EQ(flags, before[size_t(y) * 256 + x]) << x << "," << y;
                continue;
            }
            // Inside the size, each stored byte must equal the low byte of a fresh computation for
            // that cell.
            ASSERT_EQ(flags, uint8_t(map->updateCellFlags({ x, y }))) << x << "," << y;
        }
}

TEST_F(ObjectsFixture, owner_map_keeps_the_first_owner_and_reset_erases_it)
{
    // With CellFlagOwned the cell records an owner, and a second owner on the same cell does not
    // replace the first.
    const ObjectId five = place(5, 30, 30, 0, CellFlagOwned);
    place(6, 30, 30, 0, CellFlagOwned);
    EXPECT_EQ(map->getCellOwner({ 30, 30 }), 5);
    // Resetting the recorded owner's object sets the owner to -1, even though player 6's object is
    // still linked there.
    map->resetObject(five);
    EXPECT_EQ(map->getCellOwner({ 30, 30 }), -1);
}

TEST_F(ObjectsFixture, position_free_ignores_non_blocking_owners_destroyed_and_ignored_ids)
{
    const Point<int> cell { 40, 40 };
    // Objects of players 3 and 13 on the cell do not block it.
    place(3, 40, 40);
    place(13, 40, 40);
    EXPECT_TRUE(map->isPositionFree(cell, 0));
    // Player 7's object blocks the cell unless its own id is passed as the one to ignore.
    const ObjectId player = place(7, 40, 40);
    EXPECT_FALSE(map->isPositionFree(cell, 0));
    EXPECT_TRUE(map->isPositionFree(cell, player));
    // Setting Destroyed on the entry, without unlinking it, is enough to stop it blocking.
    map->getObject(player)->flags |= ObjectFlags::Destroyed;
    EXPECT_TRUE(map->isPositionFree(cell, 0));
    // Player 12 blocks just as player 7 does.
    place(12, 40, 40);
    EXPECT_FALSE(map->isPositionFree(cell, 0));
}

TEST_F(ObjectsFixture, find_object_next_to_checks_four_neighbours_inside_the_map)
{
    // Home (0, 1) lies directly below the start (0, 0), one of the four neighbours tried.
    const ObjectId id = place(4, 0, 1);
    Point<int> out {};
    EXPECT_TRUE(map->findObjectNextTo({ 0, 0 }, out, id));
    EXPECT_EQ(out, (Point<int> { 0, 1 }));
    // (1, 1) is a side neighbour of (0, 1), so it counts as next to the object.
    EXPECT_TRUE(map->isNextToObject({ 1, 1 }, id));
    // An id that is nowhere on the map gives false, and out is expected to end at (0, -1), the
    // neighbour above the start, which is off the map.
    EXPECT_FALSE(map->findObjectNextTo({ 0, 0 }, out, id + 1));
    EXPECT_EQ(out, (Point<int> { 0, -1 }));
}

TEST_F(ObjectsFixture, destroyed_objects_stay_findable_until_deleted_in_ascending_order)
{
    const ObjectId a = place(4, 5, 5);
    const ObjectId b = place(4, 6, 5);
    // Marking b Alive lets the test show that destroyObject clears that flag while setting
    // Destroyed.
    map->getObject(b)->flags |= ObjectFlags::Alive;
    // Destroying unlinks the object at once but keeps its entry until deleteDestroyedObjects runs;
    // destroying a twice must do no harm.
    map->destroyObject(b);
    map->destroyObject(a);
    map->destroyObject(a);
    ASSERT_NE(map->getObject(b), nullptr);
    EXPECT_EQ(map->getObject(b)->flags & (ObjectFlags::Destroyed | ObjectFlags::Alive), ObjectFlags::Destroyed);
    EXPECT_THAT(cellList(*map, { 6, 5 }), IsEmpty());
    // Deletes both entries from player 4's manager, whose object count falls back to 0.
    map->deleteDestroyedObjects();
    EXPECT_EQ(map->getObject(a), nullptr);
    EXPECT_EQ(map->getObject(b), nullptr);
    EXPECT_EQ(map->getObjectManager(4)->getInfo().objectCount, 0u);
}

TEST_F(ObjectsFixture, destroy_objects_of_player_takes_only_that_players_objects_off)
{
    const ObjectId mine1 = place(8, 10, 10, 1);
    const ObjectId mine2 = place(8, 50, 60);
    const ObjectId other = place(9, 10, 10);
    // Created but never linked, so this object is not on the map.
    const ObjectId offMap = map->newObject(8, entryAt(1, 1));
    // Only player 8's linked objects are destroyed. offMap stays alive, and other keeps its place
    // on (10, 10), which mine1 shared.
    map->destroyObjectsOfPlayer(8);
    EXPECT_TRUE(map->isDestroyed(mine1));
    EXPECT_TRUE(map->isDestroyed(mine2));
    EXPECT_FALSE(map->isDestroyed(other));
    EXPECT_FALSE(map->isDestroyed(offMap));
    EXPECT_THAT(cellList(*map, { 10, 10 }), ElementsAre(other));
}

TEST_F(ObjectsFixture, exhausted_link_pool_is_reported_and_leaves_no_partial_footprint)
{
    // 512 objects of 16 x 16 cells use all 131,072 links: two over every cell.
    std::vector<ObjectId> big;
    // Homes step by 16 from 15, and i / 16 wraps at 16, so each run of 256 objects tiles the whole
    // map once with 16 x 16 footprints. Players 4 and 5 make the two runs.
    for (int i = 0; i < 512; ++i)
        big.push_back(place(uint8_t(4 + i / 256), 15 + 16 * (i % 16), 15 + 16 * ((i / 16) % 16), 2));
    for (ObjectId id : big)
        ASSERT_NE(map->getObject(id)->flags & ObjectFlags::OnMap, 0u);

    // Both objects are made after the pool is used up: extra needs 16 links for its 4 x 4
    // footprint, and single needs one.
    const ObjectId extra = map->newObject(6, entryAt(100, 100, 3));
    const ObjectId single = map->newObject(6, entryAt(120, 120));
    ::testing::internal::CaptureStderr();
    // Both calls log an error and must leave nothing behind: neither gets OnMap, and the cells
    // keep only the two big footprints.
    map->setObject(extra);
    map->insertObject(single);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("4000 .mapstore: Error: Out of cell links"));
    EXPECT_EQ(map->getObject(extra)->flags & ObjectFlags::OnMap, 0u);
    EXPECT_EQ(map->getObject(single)->flags & ObjectFlags::OnMap, 0u);
    EXPECT_EQ(cellList(*map, { 100, 100 }).size(), 2u);
    EXPECT_EQ(cellList(*map, { 120, 120 }).size(), 2u);

    // Links form one pool for the whole map. Unlinking big[0] frees 256 links at cells 0..15,
    // which is enough for extra's footprint at 97..100, so (97, 97) then lists three objects.
    map->resetObject(big[0]);
    map->setObject(extra);
    EXPECT_NE(map->getObject(extra)->flags & ObjectFlags::OnMap, 0u);
    EXPECT_EQ(cellList(*map, { 97, 97 }).size(), 3u);
}

TEST_F(ObjectsFixture, clear_all_empties_cells_but_keeps_entries_and_restarts_links)
{
    const ObjectId a = place(4, 12, 12, 1);
    // Adds a resource amount so clearAll can be seen emptying the resource map as well.
    map->changeResourceAmount({ 0, 0 }, 1, 3);
    // Unlinks every cell without deleting entries, so a's entry is still found while its cells are
    // empty.
    map->clearAll();
    EXPECT_THAT(cellList(*map, { 12, 12 }), IsEmpty());
    EXPECT_NE(map->getObject(a), nullptr);
    EXPECT_TRUE(map->getResourceMap().empty());
    // Link allocation starts over: the next object placed takes link 0 again.
    const ObjectId b = place(4, 1, 1);
    EXPECT_EQ(map->getCellValue({ 1, 1 }), 0u);
    EXPECT_EQ(map->getLink(0).objectId, b);
}

// A map left nearly clear is cleared to exactly what a clear leaves; the
// changes each touch one piece a clear resets.
TEST(MapStoreClear, a_map_left_nearly_clear_is_cleared_to_what_a_clear_leaves)
{
    GfxGroupArchive groups;
    groups.gfx.addGroupFromCache("none", 0);
    // Each case gives a name for the trace, the second constructor argument of MapStore, and a
    // change made before the clear under test.
    struct Case {
        const char* name;
        int32_t emptyMark;
        std::function<void(MapStore&)> change;
    };
    const Case cases[] = {
        { "already clear", 0, [](MapStore&) {} },
        { "every link free but out of order", 0,
          [](MapStore& m) {
              ObjectId ids[3];
              for (int i = 0; i < 3; ++i) {
                  ids[i] = m.newObject(4, entryAt(10 + i, 20));
                  m.setObject(ids[i]);
              }
              // Unlinking in the order 1, 2, 0 leaves every link free but in a different order
              // from a fresh pool. The final check, that the next object takes link 0, needs
              // clearAll to restore that order.
              m.resetObject(ids[1]);
              m.resetObject(ids[2]);
              m.resetObject(ids[0]);
          } },
        { "a terrain word far down the map", 0, [](MapStore& m) { m.setTerrainAt({ 200, 250 }, 5); } },
        { "a road", 0, [](MapStore& m) { m.setRoadAt({ 30, 30 }, 3); } },
        { "an object on a cell", 0, [](MapStore& m) { m.setObject(m.newObject(4, entryAt(7, 8))); } },
        { "cells made with another empty mark", 7, [](MapStore&) {} },
    };
    // Built with argument 0 and cleared once; every case must end up equal to this map.
    auto reference = makeMap();
    reference->clearAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapStore map(nullptr, c.emptyMark);
        map.setGfxMgr(&groups.gfx);
        map.initPlayer(4, 0);
        // The case with 7 skips this first clear, so its map reaches clearAll straight from
        // construction with another second argument and must still match the reference.
        if (c.emptyMark == 0)
            map.clearAll();
        c.change(map);
        // A clearAll counts as exactly one change.
        const int32_t changes = map.getChangeCount();
        map.clearAll();
        EXPECT_EQ(map.getChangeCount(), changes + 1);
        // Compares each link's next index and object id, so the order of free links matters, not
        // only empty cells.
        for (uint32_t k = 0; k < MapStore::LinkCount; ++k) {
            ASSERT_EQ(map.getLink(k).next, reference->getLink(k).next) << "link " << k;
            ASSERT_EQ(map.getLink(k).objectId, reference->getLink(k).objectId) << "link " << k;
        }
        for (int y = 0; y < MapStore::MapSize; ++y)
            for (int x = 0; x < MapStore::MapSize; ++x) {
                ASSERT_EQ(map.getCellValue({ x, y }), reference->getCellValue({ x, y })) << x << "," << y;
                ASSERT_EQ(map.getTerrainAt({ x, y }), reference->getTerrainAt({ x, y })) << x << "," << y;
                ASSERT_EQ(map.getCellFlags({ x, y }), reference->getCellFlags({ x, y })) << x << "," << y;
            }
        // No area may keep a feature block after a clear.
        for (uint32_t area = 0; area < MapStore::AreaCount; ++area)
            ASSERT_FALSE(map.hasFeatureBlock(area)) << area;
        const ObjectId first = map.newObject(4, entryAt(3, 3));
        map.setObject(first);
        EXPECT_EQ(map.getCellValue({ 3, 3 }), 0u) << "the first object takes link zero";
    }
}

TEST(MapStorePlayers, second_init_logs_and_keeps_the_first_manager)
{
    auto map = makeMap();
    // A player that was never initialised has no manager.
    EXPECT_EQ(map->getObjectManager(3), nullptr);
    EXPECT_FALSE(map->hasObjectManager(3));
    map->initPlayer(3, 1);
    ObjectManager* first = map->getObjectManager(3);
    ::testing::internal::CaptureStderr();
    // A second initPlayer for the same player logs an error and keeps the first manager. Its flags
    // stay 0, from the first call's argument 1, rather than the 1 an owned manager reports.
    map->initPlayer(3, 0);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
        HasSubstr("4000 .mapstore: Error: initPlayer called for player 3 that already existed.\n"));
    EXPECT_EQ(map->getObjectManager(3), first);
    EXPECT_EQ(first->getInfo().flags, 0u);

    ::testing::internal::CaptureStderr();
    // newObject on this manager logs an error and returns the null id 0.
    EXPECT_EQ(map->newObject(3, entryAt(0, 0)), 0u);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
        HasSubstr("4000 .mapstore: Error: Trying to create owned object for non-owned player 3.\n"));
    // killPlayer removes the manager.
    map->killPlayer(3);
    EXPECT_FALSE(map->hasObjectManager(3));
}

TEST(MapStorePlayers, player_numbers_from_sixteen_are_refused)
{
    auto map = makeMap();
    // Each player number of 16 or above is refused by the init, create, kill and effect calls
    // alike, with a logged error that mentions an invalid player.
    for (int player : { 16, 17, 200, 255 }) {
        ::testing::internal::CaptureStderr();
        map->initPlayer(uint8_t(player), 0);
        EXPECT_EQ(map->getObjectManager(uint8_t(player)), nullptr);
        EXPECT_FALSE(map->hasObjectManager(uint8_t(player)));
        EXPECT_EQ(map->newObject(uint8_t(player), entryAt(0, 0)), 0u);
        map->killPlayer(uint8_t(player));
        map->addPlayerEffect(uint8_t(player), { 0, 1, 0, 0 });
        std::list<PlayerEffect> out;
        map->getCurrentPlayerEffects(uint8_t(player), 0.5, out);
        EXPECT_TRUE(out.empty());
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("invalid player"));
    }
    // None of the refused numbers may have created a manager for a player below 16 either.
    for (uint8_t p = 0; p < 16; ++p)
        EXPECT_FALSE(map->hasObjectManager(p));
}

TEST(MapStoreObjects, get_object_resolves_every_owner_through_its_manager)
{
    auto map = makeMap();
    std::vector<ObjectId> ids;
    for (uint8_t p = 0; p < 16; ++p) {
        // Even players get argument 0 managers, which create ids themselves. Odd players get
        // argument 1 managers, whose ids must be defined by hand.
        map->initPlayer(p, p % 2);
        ObjectEntry e = entryAt(p, p);
        e.lastWord = 1000u + p;
        if (p % 2 == 0) {
            ids.push_back(map->newObject(p, e));
        } else {
            // The top four bits of an id hold the owner, so player p's defined id is p << 28 plus
            // 77.
            ids.push_back((ObjectId(p) << 28) | 77);
            map->defineObject(ids.back(), e);
        }
    }
    for (uint8_t p = 0; p < 16; ++p) {
        // getObject picks the manager by those bits, so each id must report its own owner and the
        // entry stored under it.
        EXPECT_EQ(objectOwner(ids[p]), p);
        ASSERT_NE(map->getObject(ids[p]), nullptr);
        EXPECT_EQ(map->getObject(ids[p])->lastWord, 1000u + p);
        map->deleteObject(ids[p]);
        EXPECT_EQ(map->getObject(ids[p]), nullptr);
    }
    // Id 0 is the null id and resolves to nothing.
    EXPECT_EQ(map->getObject(0), nullptr);
}

TEST(MapStoreTerrain, validate_map_wraps_variants_of_defined_types_everywhere)
{
    auto map = makeMap();
    MapMgr types(nullptr);
    // Only types 2 and 3 are given values; type 6 gets none.
    types.terrainTypes[2].tileCount = 10;
    types.terrainTypes[2].classCount[0] = 5;
    types.terrainTypes[2].classValue = 2;
    types.terrainTypes[3].tileCount = 4;
    types.terrainTypes[3].classValue = 1;
    uint32_t* words = map->getTerrainWords();
    // A terrain word holds the type shifted left by 8 and the variant in the low byte. Word 0 also
    // carries 7 << 12, which must survive validation.
    words[0] = (2u << 8) | 13 | (7u << 12);
    words[65535] = (2u << 8) | 4;
    words[1] = (3u << 8) | 13;
    words[2] = (6u << 8) | 200;
    // Every variant of a defined type, the count itself and those just under and over it among them.
    for (uint32_t v = 0; v < 256; ++v)
        words[256 + v] = (2u << 8) | v;
    // Variants of type 2 are expected to wrap modulo 5, so 13 becomes 3 and 7 << 12 stays. Word
    // 65535 already has variant 4, below 5, and type 3's 13 and type 6's 200 are expected
    // untouched.
    map->validateMap(&types);
    for (uint32_t v = 0; v < 256; ++v)
        EXPECT_EQ(words[256 + v], (2u << 8) | (v % 5)) << v;
    EXPECT_EQ(words[0], (2u << 8) | 3 | (7u << 12));
    EXPECT_EQ(words[65535], (2u << 8) | 4);
    EXPECT_EQ(words[1], (3u << 8) | 13);
    EXPECT_EQ(words[2], (6u << 8) | 200);
}

TEST(MapStoreObjects, center_of_footprint)
{
    GfxGroupArchive groups;
    groups.addFootprint(0, "house", 3, 2);
    float c[2];
    // Home (10, 5) with a 3 x 2 footprint covers cells x 8..10 and y 4..5. Taken as the spans
    // 8..11 and 4..6, the centre is (9.5, 5.0).
    entryAt(10, 5).getCenter(c, &groups.gfx);
    EXPECT_FLOAT_EQ(c[0], 9.5f);
    EXPECT_FLOAT_EQ(c[1], 5.0f);
}

} // namespace
