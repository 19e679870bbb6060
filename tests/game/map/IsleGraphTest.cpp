#include "game/map/IsleGraph.h"

#include <gtest/gtest.h>

// Node lifetimes are checked by the address sanitizer: a node destroyed twice
// or never is a test failure in the sanitizer build.

TEST(IsleGraph, clearing_an_empty_graph_changes_nothing)
{
    IsleGraph graph;
    graph.clear();
    EXPECT_TRUE(graph.nodes.empty());
    EXPECT_EQ(graph.indexTable, nullptr);
}

TEST(IsleGraph, nodes_that_reference_each_other_are_destroyed_once_and_the_index_is_freed)
{
    IsleGraph graph;
    // Three isles in a ring plus one that only the ring's first isle knows.
    auto* a = new IsleGraph::IsleNode;
    auto* b = new IsleGraph::IsleNode;
    auto* c = new IsleGraph::IsleNode;
    auto* hidden = new IsleGraph::IsleNode;
    hidden->referenceCount = 0;
    auto link = [](IsleGraph::IsleNode* from, IsleGraph::IsleNode* to) {
        from->neighbours.push_back(to);
        to->referenceCount++;
    };
    link(a, b);
    link(b, c);
    link(c, a);
    link(b, a);
    link(a, hidden);
    graph.nodes = {a, nullptr, b, c};

    graph.indexTable = std::make_unique<IsleGraph::IndexTable>();
    (*graph.indexTable)[0] = std::make_unique<IsleGraph::IndexRecord>();
    (*graph.indexTable)[0]->blocks.push_back(std::make_unique<uint8_t[]>(64));
    (*graph.indexTable)[0]->blocks.push_back(nullptr);
    (*graph.indexTable)[8] = std::make_unique<IsleGraph::IndexRecord>();

    graph.clear();
    EXPECT_TRUE(graph.nodes.empty());
    EXPECT_EQ(graph.indexTable, nullptr);
}

TEST(IsleGraph, a_long_chain_of_isles_is_released_without_deep_recursion)
{
    IsleGraph graph;
    auto* first = new IsleGraph::IsleNode;
    IsleGraph::IsleNode* last = first;
    for (int i = 0; i < 200000; ++i) {
        auto* next = new IsleGraph::IsleNode;
        next->referenceCount = 0;
        last->neighbours.push_back(next);
        next->referenceCount++;
        last = next;
    }
    graph.nodes = {first};
    graph.clear();
    EXPECT_TRUE(graph.nodes.empty());
}
