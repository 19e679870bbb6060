/*
 * Checks the session's searches for a free position. getFreePosition walks square rings outward
 * from the start up to a limit, and isAreaBlocked tests a footprint against a mask of cell bits.
 * Other members add excluded points, object occupation, reachability, isles and coasts. Each
 * FreePositions test owns a default GameSession painted with fillMap, setCell or drawMap, where
 * '~' cells are rejected under the Water mask and '.' cells are not. IsleSearches paints two isles
 * in a sea and reads their ids after analyzeTerrain.
 */
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t Water = 0x100;
// Passing this bit makes isAreaBlocked apply the side rule checked further down.
constexpr uint32_t SideRule = 0x800;
// A 1 x 1 footprint.
const Point<int> One {1, 1};

struct FreePositions : ::testing::Test {
    // Declared first, so it is constructed before session and destroyed after it.
    TerrainClasses classes;
    GameSession session;
};

TEST_F(FreePositions, ring_one_is_walked_from_its_upper_right_corner_round_the_start)
{
    const Point<int> start {10, 10};
    const Point<int> ring[] = {{11, 9}, {11, 10}, {11, 11}, {10, 11}, {9, 11}, {9, 10}, {9, 9}, {10, 9}};
    // With the ring's cells from k on free, cell k is the one found.
    for (size_t k = 0; k < std::size(ring); ++k) {
        // Each round repaints the map as water and frees ring cells k to 7, so ring[k] is the
        // first free cell in walk order. The start (10, 10) stays water and is never taken.
        fillMap(session, 21, 21, '~');
        for (size_t j = k; j < std::size(ring); ++j)
            setCell(session, ring[j], '.');
        Point<int> out {};
        EXPECT_TRUE(session.getFreePosition(out, start, One, Water, 2)) << k;
        EXPECT_EQ(out, ring[k]) << k;
    }
    // Ring 2 starts at its own upper right corner.
    fillMap(session, 21, 21, '~');
    // (12, 8) and (12, 9) are both free, and (12, 8) comes first. Limit 2 was enough for ring 1
    // above; ring 2 needs limit 3.
    setCell(session, {12, 8}, '.');
    setCell(session, {12, 9}, '.');
    Point<int> out {};
    EXPECT_TRUE(session.getFreePosition(out, start, One, Water, 3));
    EXPECT_EQ(out, (Point<int> {12, 8}));
    EXPECT_FALSE(session.getFreePosition(out, start, One, Water, 2)) << "ring 2 lies beyond limit 2";
}

TEST_F(FreePositions, the_limit_bounds_the_rings_and_a_failed_search_leaves_the_next_rings_corner)
{
    struct Case {
        bool startFree;
        int32_t limit;
        bool found;
        Point<int> out;
    };
    // With the start free, limit 2 finds it, while limits 1 and 0 report failure with out at the
    // start. With no free cell, out stays at the corner of the ring after the last one walked:
    // (11, 9) for limits 1 and -3, and (14, 6), four cells out, for limit 4.
    const Case cases[] = {
        {true, 2, true, {10, 10}},  {true, 1, false, {10, 10}}, {true, 0, false, {10, 10}},
        {false, 1, false, {11, 9}}, {false, -3, false, {11, 9}}, {false, 4, false, {14, 6}},
    };
    for (const Case& c : cases) {
        fillMap(session, 32, 32, '~');
        if (c.startFree)
            setCell(session, {10, 10}, '.');
        Point<int> out {-1, -1};
        EXPECT_EQ(session.getFreePosition(out, {10, 10}, One, Water, c.limit), c.found) << c.limit;
        EXPECT_EQ(out, c.out) << c.startFree << " " << c.limit;
    }
}

TEST_F(FreePositions, footprints_grow_towards_smaller_coordinates_and_may_not_leave_the_map)
{
    fillMap(session, 8, 8, '.');
    struct Case {
        Point<int> at;
        Point<int> size;
        uint32_t mask;
        bool blocked;
    };
    // (2, 2) with size 3 covers x and y 0 to 2, while (1, 1) would reach -1. A zero or negative
    // extent covers no cells and is never off the map, so only the side rule, which needs a side,
    // blocks it. A width of INT32_MAX from x 3 runs far past x 0 and is blocked even with mask 0.
    const Case cases[] = {
        {{2, 2}, {3, 3}, Water, false},
        {{1, 1}, {3, 3}, Water, true},     // far cells at negative coordinates
        {{8, 3}, {1, 1}, Water, true},     // corner beyond the width
        {{-1, 3}, {1, 1}, 0, true},        // off the map blocks even without a mask
        {{3, 3}, {0, 2}, Water, false},    // no cells
        {{3, 3}, {2, 0}, SideRule, true},  // no cells, but the side rule finds no side
        {{300, 3}, {0, 0}, Water, false},  // an empty footprint is never off the map
        {{3, 3}, {-2, 2}, SideRule, true}, // negative sizes cover nothing either
        {{3, 3}, {INT32_MIN, 2}, Water, false},
        {{3, 3}, {INT32_MAX, 1}, 0, true},
        {{-5, 3}, {INT32_MIN, INT32_MIN}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(session.isAreaBlocked(c.at, c.size, c.mask), c.blocked)
            << c.at.x << "," << c.at.y << " " << c.size.x << "x" << c.size.y;
    // (0, 0) is the far corner of the 3 x 3 footprint at (2, 2).
    setCell(session, {0, 0}, '~');
    EXPECT_TRUE(session.isAreaBlocked({2, 2}, {3, 3}, Water)) << "one water cell in the footprint";
    EXPECT_FALSE(session.isAreaBlocked({2, 2}, {3, 3}, 0x400)) << "bits outside the mask";
}

TEST_F(FreePositions, the_side_rule_accepts_land_along_one_side_of_the_footprint_only)
{
    // A 4 x 4 footprint at (3, 3): columns 0 to 3, rows 0 to 3; grass has the counted bit 0x200.
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool blocked;
    };
    // Accepted: land on the left column between its corners, on the whole bottom row, or on inside
    // cells alone. Blocked: land on two sides, on the corners only, nowhere, or on the right
    // column together with an inside cell.
    const Case cases[] = {
        {"left column without its corners", {"~~~~", ".~~~", ".~~~", "~~~~"}, false},
        {"left column and top row", {"~..~", ".~~~", ".~~~", "~~~~"}, true},
        {"only the four corners", {".~~.", "~~~~", "~~~~", ".~~."}, true},
        {"no land at all", {"~~~~", "~~~~", "~~~~", "~~~~"}, true},
        {"inside only", {"~~~~", "~..~", "~~~~", "~~~~"}, false},
        {"right column and the inside", {"~~~~", "~~..", "~~~~", "~~~~"}, true},
        {"bottom row and its corners", {"~~~~", "~~~~", "~~~~", "...."}, false},
    };
    for (const Case& c : cases) {
        drawMap(session, c.rows);
        EXPECT_EQ(session.isAreaBlocked({3, 3}, {4, 4}, SideRule), c.blocked) << c.what;
    }
}

TEST_F(FreePositions, excluded_points_reject_the_candidate_and_its_eight_neighbours)
{
    fillMap(session, 20, 20, '.');
    const Point<int> p {10, 10};
    Point<int> out {};
    // An empty list accepts the start.
    EXPECT_TRUE(session.getFreePosExcept(out, p, One, Water, {}, 8));
    EXPECT_EQ(out, p);
    EXPECT_TRUE(session.getFreePosExcept(out, p, One, Water, {{12, 10}}, 8));
    EXPECT_EQ(out, p) << "distance 2 does not reject";
    // (11, 11) rejects the start; (11, 9) is 2 away from it and comes first in ring 1.
    EXPECT_TRUE(session.getFreePosExcept(out, p, One, Water, {{11, 11}}, 8));
    EXPECT_EQ(out, (Point<int> {11, 9}));
    // (11, 8) is two rows from the start, so neither listed point rejects it.
    EXPECT_TRUE(session.getFreePosExcept(out, p, One, Water, {{30, 30}, {11, 8}}, 8));
    EXPECT_EQ(out, p) << "every listed point is asked";
    EXPECT_TRUE(session.getFreePosExcept(out, p, One, Water, {{30, 30}, {10, 10}}, 8));
    EXPECT_EQ(out, (Point<int> {12, 8})) << "the second point rejects the start and all of ring 1";
}

TEST_F(FreePositions, the_unoccupied_search_passes_over_resources_animals_and_structures_only)
{
    // placingMarker is shared state that outlives this test, so it is saved here and restored
    // after the cases.
    const PlacingMarker savedMarker = placingMarker;
    const Point<int> start {10, 10};
    struct Case {
        const char* what;
        uint8_t owner;
        uint32_t flags;
        bool marker;
        Point<int> cell;
        Point<int> size;
        Point<int> found;
    };
    // A resource, an animal or a structure of player 4 on the start pushes the result to (11, 9),
    // the first cell of ring 1. A person of player 4 and the placing marker are passed over. In
    // the 2 x 2 case the resource at (10, 9) lies under the footprints at (10, 10), (11, 9) and
    // (11, 10), so (11, 11), covering x and y 10 to 11, is the first free one.
    const Case cases[] = {
        {"a resource", ResourcePlayer, 0, false, start, One, {11, 9}},
        {"an animal", AnimalPlayer, 0, false, start, One, {11, 9}},
        {"a player's building", 4, OBJECT_FLAG_STRUCTURE, false, start, One, {11, 9}},
        {"a player's person", 4, 0, false, start, One, start},
        {"the placing marker", 0, OBJECT_FLAG_STRUCTURE, true, start, One, start},
        // A 2 x 2 footprint covers the cells above and left of its position.
        {"a resource under a larger footprint", ResourcePlayer, 0, false, {10, 9}, {2, 2}, {11, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own session, so objects of one case do not stay for the next. Every
        // player 0 to 15 has an object manager before newObject is called.
        GameSession fresh;
        fillMap(fresh, 20, 20, '.');
        for (uint8_t p = 0; p < 16; ++p)
            if (!fresh.mapStore.hasObjectManager(p))
                fresh.mapStore.initPlayer(p, 0);
        ObjectEntry entry {};
        entry.x = uint16_t(c.cell.x);
        entry.y = uint16_t(c.cell.y);
        entry.flags = c.flags;
        const ObjectId id = fresh.mapStore.newObject(c.owner, entry);
        ASSERT_NE(id, 0u);
        // insertObject puts the object in the cell's list without cell-flag bits, which is why the
        // plain getFreePosition below still takes the start.
        fresh.mapStore.insertObject(id);
        placingMarker.objectId = c.marker ? id : 0;
        Point<int> out {};
        EXPECT_TRUE(fresh.getFreeUnoccupiedPosition(out, start, c.size, Water, 5));
        EXPECT_EQ(out, c.found);
        // Once clipped, the footprint from (19, 19) with INT32_MAX size covers the whole map, so
        // it is occupied exactly when the object pushed the result away from the start.
        EXPECT_EQ(fresh.isAreaOccupied({19, 19}, {INT32_MAX, INT32_MAX}), !(c.found == start))
            << "a footprint beyond the map counts its cells inside";
        EXPECT_TRUE(fresh.getFreePosition(out, start, c.size, Water, 5));
        EXPECT_EQ(out, start) << "the plain search sees no object without cell-flag bits";
    }
    placingMarker = savedMarker;
    // The mask still counts: water beside the start.
    fillMap(session, 20, 20, '~');
    setCell(session, {12, 8}, '.');
    Point<int> out {};
    // Limit 3 reaches ring 2 and its corner (12, 8); limit 2 stops before it.
    EXPECT_TRUE(session.getFreeUnoccupiedPosition(out, start, One, Water, 3));
    EXPECT_EQ(out, (Point<int> {12, 8}));
    EXPECT_FALSE(session.getFreeUnoccupiedPosition(out, start, One, Water, 2));
}

TEST_F(FreePositions, the_reachable_members_find_what_their_plain_counterparts_find)
{
    fillMap(session, 20, 20, '~');
    setCell(session, {9, 11}, '.');
    Point<int> plain {}, reachable {};
    // Both searches must find (9, 11), the only land cell, which lies in ring 1.
    EXPECT_TRUE(session.getFreePosition(plain, {10, 10}, One, Water, 4));
    EXPECT_TRUE(session.getFreeReachablePosition(reachable, {10, 10}, One, Water, {0, 0}, 4));
    EXPECT_EQ(reachable, plain);
    // On this map isPointReachable returns all bits set, and isReachable returns 0 for these
    // arguments.
    EXPECT_EQ(session.isPointReachable({0, 0}, {19, 19}, Water, 32), 0xFFFFFFFFu);
    EXPECT_EQ(session.isReachable(1, 2, 3, 4), 0u);
}

struct IsleSearches : FreePositions {
    void SetUp() override
    {
        // Two isles in a sea: isle ids come from the analysis.
        drawMap(session, {
                             "~~~~~~~~~~",
                             "~...~~..~~",
                             "~...~~..~~",
                             "~~~~~~~~~~",
                         });
        // The left isle spans x 1 to 3 and the right isle x 6 to 7, both on rows 1 and 2; all
        // other cells form one sea.
        session.analyzeTerrain(1);
        left = isleAt(session, 1, 1);
        right = isleAt(session, 6, 1);
        sea = isleAt(session, 0, 0);
    }
    uint32_t left = 0, right = 0, sea = 0;
};

TEST_F(IsleSearches, isle_members_need_only_the_candidate_cell_on_the_isle)
{
    ASSERT_NE(left, right);
    Point<int> out {};
    // No mask: the start in the sea gives the sea as isle.
    EXPECT_TRUE(session.getFreePositionOnIsle(out, {0, 0}, One, 0, 4));
    EXPECT_EQ(out, (Point<int> {0, 0}));
    // A 2 x 2 footprint whose corner cell is on the right isle while the rest lies in the sea.
    EXPECT_TRUE(session.getFreePosOnThisIsle(out, {5, 2}, {2, 2}, 0, right, 3));
    // The start (5, 2) lies in the sea. Ring 1 begins at (6, 1), the first candidate whose own
    // cell is on the right isle.
    EXPECT_EQ(out, (Point<int> {6, 1}));
    // (2, 2) is land on the left isle, so the start is taken even though the target (9, 3) lies in
    // the sea.
    EXPECT_TRUE(session.getFreeReachablePosOnIsle(out, {2, 2}, One, Water, {9, 3}, 4));
    EXPECT_EQ(out, (Point<int> {2, 2}));
    EXPECT_FALSE(session.getFreePosOnThisIsle(out, {1, 1}, One, 0, 200, 6)) << "an isle id without cells";
}

TEST_F(IsleSearches, a_start_outside_the_map_finds_nothing_and_leaves_out_alone)
{
    // Each start lies just past one edge of the 10 x 4 map.
    const Point<int> outside[] = {{-1, 1}, {10, 1}, {3, -1}, {3, 4}};
    for (const Point<int>& start : outside) {
        Point<int> out {77, 77};
        EXPECT_FALSE(session.getFreePositionOnIsle(out, start, One, 0, 8));
        EXPECT_FALSE(session.getFreeReachablePosOnIsle(out, start, One, 0, {0, 0}, 8));
        EXPECT_FALSE(session.getFreePositionOnCoast(out, start, One, 0, sea, 8));
        EXPECT_EQ(out, (Point<int> {77, 77})) << start.x << "," << start.y;
    }
    // The plain search walks its rings into the map.
    Point<int> out {};
    // From (-1, 1), ring 1 begins at its corner (0, 0), which is sea and passes mask 0.
    EXPECT_TRUE(session.getFreePosition(out, {-1, 1}, One, 0, 3));
    EXPECT_EQ(out, (Point<int> {0, 0}));
}

TEST_F(IsleSearches, coast_search_wants_cells_of_the_isle_and_of_the_sea_in_the_footprint)
{
    Point<int> out {};
    // At (3, 1) the footprint covers x 2 to 3 on rows 0 and 1: row 1 belongs to the left isle and
    // row 0 to the sea.
    EXPECT_TRUE(session.getFreePositionOnCoast(out, {2, 2}, {2, 2}, 0, sea, 4));
    EXPECT_EQ(out, (Point<int> {3, 1})) << "the start's footprint holds no sea; ring 1 begins at (3, 1)";
    EXPECT_FALSE(session.getFreePositionOnCoast(out, {2, 2}, {2, 2}, 0, left, 8)) << "sea equal to the isle";
    // (4, 2) with size 2 covers x 3 to 4 on rows 1 and 2: column 3 belongs to the left isle and
    // column 4 to the sea.
    EXPECT_TRUE(session.isPositionOnCoast({4, 2}, {2, 2}, sea, left));
    EXPECT_FALSE(session.isPositionOnCoast({4, 2}, {0, 2}, sea, left)) << "an empty footprint";
    EXPECT_TRUE(session.isPositionOnCoast({4, 2}, {INT32_MAX, 1}, sea, left)) << "clipped to the map";
    EXPECT_FALSE(session.isPositionOnCoast({4, 2}, {2, 2}, sea, right));
    // (1, 1) with size 3 covers x and y -1 to 1. Of its cells on the map, (1, 1) belongs to the
    // left isle and (0, 0) to the sea.
    EXPECT_TRUE(session.isPositionOnCoast({1, 1}, {3, 3}, sea, left)) << "cells off the map are passed over";
}

TEST_F(IsleSearches, coast_rays_stop_at_the_sea_they_reach_and_never_step_off_the_map)
{
    Point<int> out {};
    // From the middle of the left isle ray 3 reaches the sea first, at (3, 3);
    // the coast search from the cell before it finds (3, 1).
    EXPECT_TRUE(session.getFreePositionOnCoastFast(out, {2, 2}, {2, 2}, 0, sea, 8));
    EXPECT_EQ(out, (Point<int> {3, 1}));
    EXPECT_FALSE(session.getFreePositionOnCoastFast(out, {2, 2}, {2, 2}, 0, sea, 1)) << "no step";
    // From the map's corner, with a sea that no ray ever reaches, the rays run
    // off the map; stepping on there would read far outside the cell table.
    EXPECT_FALSE(session.getFreePositionOnCoastFast(out, {0, 0}, One, 0, 99, 64));
    // The same holds from the opposite corner (9, 3) with a limit of 300.
    EXPECT_FALSE(session.getFreePositionOnCoastFast(out, {9, 3}, One, 0, 99, 300));
}

} // namespace
