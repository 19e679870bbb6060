// The game session's graph of regions: one reference-counted isle per land
// isle or sea, linked to the regions it touches, and nine pair tables, one
// per player 4 to 12, that the ship counts clear. The terrain analysis
// rebuilds it; the map code clears it when the map is replaced.
#pragma once

#include "functional/framework/TrackedHeap.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class IsleGraph;

// A maximal horizontal run of land or water cells in one map row, as the
// region search lists them in row-major order.
struct RegionRun {
    int32_t firstX;
    int32_t endX; // one past the last cell
    int32_t id;
    int32_t row;
    int32_t kind; // Isle::WaterKind or Isle::LandKind
};

struct Isle : TrackedObject {
    struct Neighbour {
        Isle* isle; // holds one reference of it
        int32_t distance;
    };
    static constexpr uint32_t WaterKind = 0x100;
    static constexpr uint32_t LandKind = 0x200;
    // Three transport categories for each of the players 4 to 12.
    static constexpr int ShipCounterCount = 27;

    uint32_t id = 0;
    int32_t x = 0; // the region's first cell in row-major order
    int32_t y = 0;
    int32_t referenceCount = 1;
    uint32_t flags = 0; // WaterKind or LandKind
    int32_t cellCount = 0;
    std::list<Neighbour> neighbours;
    int16_t shipCounters[ShipCounterCount] = {};
    int32_t resourceCount = 0;
    IsleGraph* graph = nullptr;

    bool hasNeighbour(const Isle* other) const;
    // Appends the neighbours' ids in link order (with all false only those
    // that have two or more neighbours themselves); answers how many.
    int collectNeighbourIds(std::list<int32_t>& out, bool all) const;
};

class IsleGraph {
public:
    // One byte for every unordered pair of the isle slots that existed when
    // the table was made: row j holds j + 1 bytes.
    struct PairTable {
        std::vector<uint8_t> bytes;
        int32_t count = 0;
    };
    static constexpr size_t PairTableCount = 9;

    IsleGraph() = default;
    IsleGraph(const IsleGraph&) = delete;
    IsleGraph& operator=(const IsleGraph&) = delete;
    ~IsleGraph() { clear(); }

    // Drops the neighbour references of every isle, then the graph's own, and
    // frees the pair tables. Every isle is destroyed exactly once, whatever
    // cycles the neighbour lists form.
    void clear();

    // Drops one reference of the isle, destroying it (and dropping its own
    // neighbour references) when none is left.
    static void releaseNode(Isle* isle);

    // A new isle at index id, the table grown with empty slots as needed; an
    // isle stored there before loses the table's reference.
    Isle* addIsle(uint32_t id, int32_t x, int32_t y);
    // The isle at id; null for an empty or missing slot.
    Isle* getIsle(uint32_t id) const { return id < nodes.size() ? nodes[id] : nullptr; }
    // Links the two both ways, each entry holding a reference of its isle.
    static void linkIsles(Isle* a, Isle* b);
    // A straight step counts 2, a diagonal one about 3.
    static int getIsleDistance(const Isle* a, const Isle* b);
    // The folding order of the region search: -1 for no isle, 0x10000 for an
    // isle without exactly one neighbour, 0 for a small lake with one
    // neighbour, else the cell count.
    static int getRegionRank(const Isle* isle);

    // Nine zeroed tables over the current number of isle slots.
    void makePairTables();
    // Zeroes the table of player 4 + index; nothing without tables.
    void clearPairTable(int index);

    std::vector<Isle*> nodes;
    std::unique_ptr<PairTable[]> pairTables;
};
