/*
 * Tests IsleGraph. addIsle stores isles by id in nodes, and linkIsles joins two isles in both
 * directions and counts each link in referenceCount. clear releases every isle reachable through
 * nodes and neighbour lists and frees the pair tables. The tests also cover distances, neighbour
 * id collection, region rank and clearing one player's pair table.
 */
#include "game/map/IsleGraph.h"

#include <gtest/gtest.h>

// Isle lifetimes are checked by the address sanitizer: an isle destroyed twice
// or never is a test failure in the sanitizer build.

TEST(IsleGraph, clearing_an_empty_graph_changes_nothing)
{
    // clear on a fresh graph must leave nodes empty and pairTables null.
    IsleGraph graph;
    graph.clear();
    EXPECT_TRUE(graph.nodes.empty());
    EXPECT_EQ(graph.pairTables, nullptr);
}

TEST(IsleGraph, isles_that_reference_each_other_are_destroyed_once_and_the_pair_tables_are_freed)
{
    IsleGraph graph;
    // Three isles in a ring plus one that only the ring's first isle knows.
    Isle* a = graph.addIsle(0, 0, 0);
    Isle* b = graph.addIsle(2, 5, 0);
    Isle* c = graph.addIsle(3, 0, 5);
    // hidden is made by hand, is never in nodes, and takes its single reference from a's neighbour
    // list, so clear can only free it by following a's links.
    auto* hidden = new Isle;
    hidden->referenceCount = 0;
    IsleGraph::linkIsles(a, b);
    IsleGraph::linkIsles(b, c);
    IsleGraph::linkIsles(c, a);
    a->neighbours.push_back({hidden, 1});
    hidden->referenceCount++;
    // Built here so that clear also has to free the pair tables.
    graph.makePairTables();
    ASSERT_NE(graph.pairTables, nullptr);

    graph.clear();
    EXPECT_TRUE(graph.nodes.empty());
    EXPECT_EQ(graph.pairTables, nullptr);
}

TEST(IsleGraph, a_long_chain_of_isles_is_released_without_deep_recursion)
{
    IsleGraph graph;
    Isle* first = graph.addIsle(0, 0, 0);
    Isle* last = first;
    // 200000 hand-made isles, each held only by its predecessor's neighbour list, form a chain far
    // too long for one recursive release per link.
    for (int i = 0; i < 200000; ++i) {
        auto* next = new Isle;
        next->referenceCount = 0;
        last->neighbours.push_back({next, 2});
        next->referenceCount++;
        last = next;
    }
    graph.clear();
    EXPECT_TRUE(graph.nodes.empty());
}

TEST(IsleGraph, adding_isle_five_to_an_empty_table_leaves_five_empty_slots_before_it)
{
    IsleGraph graph;
    // addIsle grows nodes to id + 1 entries with nullptr in unused slots. The new isle starts with
    // one reference (the table's), zero counts, zero ship counters and a pointer back to the
    // graph.
    Isle* isle = graph.addIsle(5, 7, 9);
    ASSERT_EQ(graph.nodes.size(), 6u);
    for (uint32_t id = 0; id < 5; ++id)
        EXPECT_EQ(graph.nodes[id], nullptr) << id;
    EXPECT_EQ(graph.nodes[5], isle);
    EXPECT_EQ(isle->id, 5u);
    EXPECT_EQ(isle->x, 7);
    EXPECT_EQ(isle->y, 9);
    EXPECT_EQ(isle->referenceCount, 1);
    EXPECT_EQ(isle->cellCount, 0);
    EXPECT_EQ(isle->resourceCount, 0);
    EXPECT_EQ(isle->graph, &graph);
    for (int16_t counter : isle->shipCounters)
        EXPECT_EQ(counter, 0);
}

TEST(IsleGraph, an_isle_added_over_an_occupied_slot_takes_only_the_tables_reference_of_the_old_one)
{
    IsleGraph graph;
    // After linking, old is held by the table and by the neighbour's list.
    Isle* old = graph.addIsle(1, 0, 0);
    Isle* neighbour = graph.addIsle(2, 4, 0);
    IsleGraph::linkIsles(old, neighbour);
    ASSERT_EQ(old->referenceCount, 2);

    // Replacing slot 1 drops only the table's reference to old (2 to 1); the replacement is linked
    // to nothing.
    Isle* replacement = graph.addIsle(1, 3, 3);
    EXPECT_EQ(graph.nodes[1], replacement);
    // The neighbour's link still holds the old isle.
    EXPECT_EQ(old->referenceCount, 1);
    EXPECT_TRUE(neighbour->hasNeighbour(old));
    EXPECT_FALSE(neighbour->hasNeighbour(replacement));
}

TEST(IsleGraph, distance_counts_two_per_straight_step_and_three_per_diagonal_step)
{
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {{3, 1, 6}, {3, 3, 8}, {0, 0, 0}, {-3, 1, 6}, {1, -4, 8}};
    IsleGraph graph;
    Isle* origin = graph.addIsle(0, 0, 0);
    // Each case replaces slot 1 with a fresh isle, and the distance is checked in both directions.
    for (const Case& c : cases) {
        Isle* other = graph.addIsle(1, c.x, c.y);
        EXPECT_EQ(IsleGraph::getIsleDistance(origin, other), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(IsleGraph::getIsleDistance(other, origin), c.expected);
    }
}

TEST(IsleGraph, linking_keeps_one_entry_each_way_and_the_neighbour_ids_follow_link_order)
{
    IsleGraph graph;
    Isle* hub = graph.addIsle(0, 0, 0);
    Isle* lake = graph.addIsle(1, 2, 2);
    Isle* strait = graph.addIsle(2, 6, 0);
    Isle* far = graph.addIsle(3, 9, 0);
    IsleGraph::linkIsles(hub, lake);
    IsleGraph::linkIsles(hub, strait);
    IsleGraph::linkIsles(strait, far);
    EXPECT_TRUE(hub->hasNeighbour(lake));
    EXPECT_TRUE(lake->hasNeighbour(hub));
    EXPECT_FALSE(lake->hasNeighbour(strait));
    EXPECT_EQ(hub->neighbours.front().distance, 6);

    std::list<int32_t> all;
    // Ids are appended in link order and the return value counts only the entries added.
    EXPECT_EQ(hub->collectNeighbourIds(all, true), 2);
    EXPECT_EQ(all, (std::list<int32_t> {1, 2}));
    // Only neighbours that have two or more neighbours themselves.
    std::list<int32_t> passages {7};
    // strait qualifies through its links to hub and far, and lake does not; the 7 already in the
    // list stays in front.
    EXPECT_EQ(hub->collectNeighbourIds(passages, false), 1);
    EXPECT_EQ(passages, (std::list<int32_t> {7, 2}));
}

TEST(IsleGraph, region_rank_puts_branching_regions_first_and_small_lakes_last)
{
    IsleGraph graph;
    Isle* hub = graph.addIsle(0, 0, 0);
    Isle* other = graph.addIsle(1, 0, 0);
    // A null isle ranks -1, and an isle without neighbours ranks 0x10000 whatever its cell count.
    EXPECT_EQ(IsleGraph::getRegionRank(nullptr), -1);
    hub->cellCount = 40;
    EXPECT_EQ(IsleGraph::getRegionRank(hub), 0x10000) << "no neighbour";

    struct Case {
        uint32_t kind;
        int32_t cells;
        int expected;
    };
    const Case cases[] = {
        {Isle::WaterKind, 11, 0}, {Isle::WaterKind, 12, 12}, {Isle::LandKind, 3, 3}, {Isle::WaterKind, 0, 0}};
    // With exactly one neighbour, a water isle of fewer than 12 cells ranks 0 and one of 12 ranks
    // 12; a land isle ranks by its cell count.
    IsleGraph::linkIsles(hub, other);
    for (const Case& c : cases) {
        other->flags = c.kind;
        other->cellCount = c.cells;
        EXPECT_EQ(IsleGraph::getRegionRank(other), c.expected) << c.kind << " " << c.cells;
    }
    Isle* third = graph.addIsle(2, 0, 0);
    IsleGraph::linkIsles(other, third);
    EXPECT_EQ(IsleGraph::getRegionRank(other), 0x10000) << "two neighbours";
}

TEST(IsleGraph, clearing_a_pair_table_zeroes_only_that_players_table)
{
    IsleGraph graph;
    // Before makePairTables no tables exist, and clearing one does nothing.
    graph.clearPairTable(0); // no tables yet: nothing happens
    graph.addIsle(3, 0, 0);
    // With isle id 3 as the highest, every table has count 4 and 10 bytes, one triangular row per
    // id.
    graph.makePairTables();
    ASSERT_NE(graph.pairTables, nullptr);
    for (size_t i = 0; i < IsleGraph::PairTableCount; ++i) {
        EXPECT_EQ(graph.pairTables[i].count, 4);
        ASSERT_EQ(graph.pairTables[i].bytes.size(), 10u); // rows of 1 + 2 + 3 + 4 bytes
        graph.pairTables[i].bytes.assign(10, 1);
    }
    // Ids 9 and -1 must change nothing, so only table 2 ends up zeroed.
    graph.clearPairTable(2);
    graph.clearPairTable(9);
    graph.clearPairTable(-1);
    for (size_t i = 0; i < IsleGraph::PairTableCount; ++i)
        EXPECT_EQ(graph.pairTables[i].bytes, std::vector<uint8_t>(10, i == 2 ? 0 : 1)) << i;
}
