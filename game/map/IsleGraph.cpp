/*
 * Keeps isles alive by reference counts. A table slot holds one reference from creation, and each
 * neighbour entry holds one reference of the isle it names. releaseNode destroys an isle when its
 * count reaches zero, then drops the references its own entries held. Linked isles hold each
 * other, so clear first empties every neighbour list and only then drops the table's references.
 */
#include "game/map/IsleGraph.h"

#include "functional/framework/Trace.h"

#include <algorithm>
#include <cstdlib>

bool Isle::hasNeighbour(const Isle* other) const
{
    return std::any_of(neighbours.begin(), neighbours.end(), [&](const Neighbour& n) { return n.isle == other; });
}

int Isle::collectNeighbourIds(std::list<int32_t>& out, bool all) const
{
    int added = 0;
    for (const Neighbour& n : neighbours) {
        // With all false, a neighbour that has fewer than two neighbours of its own is left out.
        if (all || n.isle->neighbours.size() >= 2) {
            out.push_back(int32_t(n.isle->id));
            ++added;
        }
    }
    return added;
}

void IsleGraph::releaseNode(Isle* isle)
{
    // A worklist rather than recursion: a long chain of isles must not exhaust the stack.
    std::vector<Isle*> pending {isle};
    while (!pending.empty()) {
        Isle* current = pending.back();
        pending.pop_back();
        // Null is skipped so empty slots can be released; a count still above zero means another
        // holder keeps the isle.
        if (!current || --current->referenceCount > 0)
            continue;
        for (const Isle::Neighbour& neighbour : current->neighbours)
            pending.push_back(neighbour.isle);
        delete current;
    }
}

void IsleGraph::clear()
{
    TraceScope scope("IsleGraph::clear");
    for (Isle* isle : nodes) {
        if (!isle)
            continue;
        // Popping before releasing leaves no entries behind, so the second pass cannot release a
        // neighbour twice.
        while (!isle->neighbours.empty()) {
            Isle* neighbour = isle->neighbours.front().isle;
            isle->neighbours.pop_front();
            releaseNode(neighbour);
        }
    }
    for (Isle* isle : nodes)
        releaseNode(isle);
    nodes.clear();
    pairTables.reset();
}

Isle* IsleGraph::addIsle(uint32_t id, int32_t x, int32_t y)
{
    TraceScope scope("IsleGraph::addIsle");
    if (id >= nodes.size())
        nodes.resize(size_t(id) + 1, nullptr);
    auto* isle = new (TRACKED("IsleGraph::addIsle Isle")) Isle;
    isle->id = id;
    isle->x = x;
    isle->y = y;
    isle->graph = this;
    // A replaced isle loses the table's reference; an empty slot passes null, which releaseNode
    // ignores.
    releaseNode(nodes[id]);
    nodes[id] = isle;
    return isle;
}

void IsleGraph::linkIsles(Isle* a, Isle* b)
{
    const int32_t distance = getIsleDistance(a, b);
    a->neighbours.push_back({b, distance});
    b->referenceCount++;
    b->neighbours.push_back({a, distance});
    a->referenceCount++;
}

int IsleGraph::getIsleDistance(const Isle* a, const Isle* b)
{
    const int dx = std::abs(a->x - b->x);
    const int dy = std::abs(a->y - b->y);
    // For dx 4 and dy 2 this gives 2 * (4 + 1) = 10; a single diagonal step, dx = dy = 1, gives 2
    // because min / 2 rounds down to 0.
    return 2 * (std::max(dx, dy) + std::min(dx, dy) / 2);
}

int IsleGraph::getRegionRank(const Isle* isle)
{
    if (!isle)
        return -1;
    if (isle->neighbours.size() != 1)
        return 0x10000;
    if (isle->flags == Isle::WaterKind && isle->cellCount < 12)
        return 0;
    return isle->cellCount;
}

void IsleGraph::makePairTables()
{
    TraceScope scope("IsleGraph::makePairTables");
    auto tables = std::make_unique<PairTable[]>(PairTableCount);
    const size_t count = nodes.size();
    for (size_t i = 0; i < PairTableCount; ++i) {
        tables[i].count = int32_t(count);
        // A triangular table: 10 isle slots give 10 * 11 / 2 = 55 bytes.
        tables[i].bytes.assign(count * (count + 1) / 2, 0);
    }
    pairTables = std::move(tables);
}

void IsleGraph::clearPairTable(int index)
{
    if (pairTables && index >= 0 && size_t(index) < PairTableCount)
        std::fill(pairTables[index].bytes.begin(), pairTables[index].bytes.end(), uint8_t(0));
}
