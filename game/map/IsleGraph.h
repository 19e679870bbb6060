// The game session's graph of isles (connected land regions): reference-counted
// nodes that hold references to their neighbours, and an index of blocks. The
// map code clears it when the map is replaced.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class IsleGraph {
public:
    struct IsleNode {
        int32_t referenceCount = 1;
        // Each entry holds one reference of the node it points to.
        std::list<IsleNode*> neighbours;
    };

    struct IndexRecord {
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
    };
    static constexpr size_t IndexRecordCount = 9;
    using IndexTable = std::array<std::unique_ptr<IndexRecord>, IndexRecordCount>;

    IsleGraph() = default;
    IsleGraph(const IsleGraph&) = delete;
    IsleGraph& operator=(const IsleGraph&) = delete;
    ~IsleGraph() { clear(); }

    // Drops the neighbour references of every node, then the graph's own, and
    // frees the index table. Every node is destroyed exactly once, whatever
    // cycles the neighbour lists form.
    void clear();

    // Drops one reference of the node, destroying it (and dropping its own
    // neighbour references) when none is left.
    static void releaseNode(IsleNode* node);

    // Each entry holds one reference.
    std::vector<IsleNode*> nodes;
    std::unique_ptr<IndexTable> indexTable;
};
