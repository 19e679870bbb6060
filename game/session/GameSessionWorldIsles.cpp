// Regions: the terrain analysis that numbers isles and seas, the isle graph
// built from row runs, the resource count per isle and terrain suitability.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/gfx/MapMgr.h"
#include "game/map/TerrainConditions.h"

#include <algorithm>
#include <numeric>

namespace {
// Sorted regions from this position on are folded whatever their size.
constexpr size_t KeptRegions = 255;
// Bits cleared from a cell that lies in a water region but whose terrain type does not satisfy the
// water kind.
constexpr uint32_t LowTerrainBits = 0x000FFFFF;

// Ids the region search merges: each id points at the id it was merged into.
class IdAliases {
public:
    // Appends an id that is its own root. Because alias starts with entry 0, the first id is 1,
    // and 0 stays free to mean no region yet.
    int32_t newId()
    {
        alias.push_back(int32_t(alias.size()));
        return int32_t(alias.size() - 1);
    }
    // Walks to the root, then a second pass points every id on that path straight at it, so later
    // finds on them take one step.
    int32_t find(int32_t id)
    {
        int32_t root = id;
        while (alias[root] != root)
            root = alias[root];
        while (alias[id] != root) {
            const int32_t next = alias[id];
            alias[id] = root;
            id = next;
        }
        return root;
    }
    // Joins the two sets by pointing from's root at into's root; into's root stays a root.
    void merge(int32_t from, int32_t into) { alias[find(from)] = find(into); }

private:
    std::vector<int32_t> alias {0}; // ids start at 1
};
} // namespace

// Labels the map in one row-major pass over maximal runs of one kind, joining each run to runs of
// the same kind in the row above. It then folds small regions and renumbers ids from 0 and returns
// their count. runs is cleared first and ends ordered by row, then by x.
int32_t GameSession::findRegions(std::vector<RegionRun>& runs, uint8_t) const
{
    TraceScope scope("GameSession::findRegions");
    runs.clear();
    const int width = int(mapStore.getWidth());
    const int height = int(mapStore.getHeight());
    const uint32_t* terrain = mapStore.getTerrainWords();
    // Every cell is either water or land, so within a row runs of the two kinds alternate.
    auto kindAt = [&](int x, int y) -> int32_t {
        const uint32_t word = terrain[MapStore::cellIndex({x, y})];
        return (terrainTypeConditions[terrainType(word)] & Isle::WaterKind) ? Isle::WaterKind : Isle::LandKind;
    };
    IdAliases ids;
    size_t previousFirst = 0;
    size_t previousEnd = 0;
    for (int y = 0; y < height; ++y) {
        const size_t rowFirst = runs.size();
        for (int x = 0; x < width;) {
            const int32_t kind = kindAt(x, y);
            const int first = x;
            // endX is exclusive: x stops one past the run's last cell.
            while (x < width && kindAt(x, y) == kind)
                ++x;
            // Runs of the row above that overlap or touch diagonally share the region.
            int32_t id = 0;
            size_t k = previousFirst;
            // Runs above that end before first - 1 are skipped. endX == first still counts, as its
            // last cell touches this run's first cell diagonally, and firstX == x below is the
            // diagonal touch on the right. E.g. [2,5) above and [5,8) here share a region if their
            // kinds match.
            while (k < previousEnd && runs[k].endX < first)
                ++k;
            for (; k < previousEnd && runs[k].firstX <= x; ++k) {
                if (runs[k].kind != kind)
                    continue;
                const int32_t other = ids.find(runs[k].id);
                // The first matching run gives the id, and each later run with another root is
                // merged into it, so one run can join several regions.
                if (id == 0)
                    id = other;
                else if (other != id)
                    ids.merge(other, id);
                id = ids.find(id);
            }
            if (id == 0)
                id = ids.newId();
            runs.push_back({first, x, id, y, kind});
        }
        previousFirst = rowFirst;
        previousEnd = runs.size();
    }
    // Ids stored in earlier rows may have been merged since, so every run is resolved to its final
    // root.
    for (RegionRun& run : runs)
        run.id = ids.find(run.id);

    IsleGraph graph;
    generateIsleGraph(runs, graph);
    std::vector<Isle*> sorted = graph.nodes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Isle* a, const Isle* b) {
        return IsleGraph::getRegionRank(a) > IsleGraph::getRegionRank(b);
    });
    // Small lakes, and beyond the kept regions every region with one
    // neighbour, smallest first, go into that neighbour.
    std::vector<int32_t> foldedInto(graph.nodes.size(), -1);
    // Walks from the lowest rank up and never reaches the two top entries. It stops at the first
    // region without exactly one neighbour, and within the first 255 entries also at the first
    // region of nonzero rank.
    for (size_t p = sorted.size(); p-- > 2;) {
        const Isle* isle = sorted[p];
        if (!isle)
            continue;
        if (isle->neighbours.size() != 1)
            break;
        if (p < KeptRegions && IsleGraph::getRegionRank(isle) != 0)
            break;
        const Isle* neighbour = isle->neighbours.front().isle;
        // When the neighbour was folded earlier, its target is taken instead of the neighbour
        // itself.
        const int32_t target = foldedInto[neighbour->id];
        foldedInto[isle->id] = target >= 0 ? target : int32_t(neighbour->id);
    }
    // A folded run takes the target's id, and its kind from the target node's flags, so the cell
    // kinds written later follow the target.
    for (RegionRun& run : runs) {
        const int32_t target = foldedInto[run.id];
        if (target >= 0) {
            run.id = target;
            run.kind = int32_t(graph.nodes[target]->flags);
        }
    }
    // Renumbers the surviving ids from 0 in order of first appearance in the runs; e.g. roots 3,
    // 1, 3, 7 become 0, 1, 0, 2, and count is 3.
    std::vector<int32_t> dense(graph.nodes.size(), -1);
    int32_t count = 0;
    for (RegionRun& run : runs) {
        if (dense[run.id] < 0)
            dense[run.id] = count++;
        run.id = dense[run.id];
    }
    return count;
}

// Expects runs ordered by row and then by x, as findRegions leaves them. It makes one node per id,
// placed at its first run, with cellCount summing its run lengths, then links regions whose runs
// touch.
void GameSession::generateIsleGraph(const std::vector<RegionRun>& runs, IsleGraph& graph) const
{
    TraceScope scope("GameSession::generateIsleGraph");
    for (const RegionRun& run : runs) {
        Isle* isle = graph.getIsle(uint32_t(run.id));
        if (!isle) {
            isle = graph.addIsle(uint32_t(run.id), run.firstX, run.row);
            isle->flags = uint32_t(run.kind);
        }
        isle->cellCount += run.endX - run.firstX;
    }
    auto link = [&](const RegionRun& a, const RegionRun& b) {
        Isle* first = graph.getIsle(uint32_t(a.id));
        Isle* second = graph.getIsle(uint32_t(b.id));
        if (!first->hasNeighbour(second))
            IsleGraph::linkIsles(first, second);
    };
    size_t nextRow = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const RegionRun& f = runs[i];
        // Only the run starting exactly at f.endX is next to f in its row; after folding, such
        // runs can share an id, and the test leaves them unlinked.
        for (size_t j = i + 1; j < runs.size() && runs[j].row == f.row; ++j)
            if (runs[j].firstX == f.endX && runs[j].id != f.id)
                link(f, runs[j]);
        // nextRow only moves forward and stops at the first run of a later row.
        while (nextRow < runs.size() && runs[nextRow].row <= f.row)
            ++nextRow;
        // Runs of the next row are scanned until one starts at or past f.endX. A run is linked
        // when its start, or its exclusive end, lies between f.firstX and f.endX inclusive, which
        // also takes in runs touching f diagonally.
        for (size_t j = nextRow; j < runs.size() && runs[j].row == f.row + 1 && runs[j].firstX < f.endX; ++j) {
            const RegionRun& e = runs[j];
            if (e.id == f.id)
                continue;
            const bool startsOver = e.firstX >= f.firstX && e.firstX <= f.endX;
            const bool endsOver = e.endX >= f.firstX && e.endX <= f.endX;
            if (startsOver || endsOver)
                link(f, e);
        }
    }
}

// Rebuilds isleGraph from the folded, renumbered runs and writes each region id into the isle bits
// of its cells. Cell flags, pair tables, change count and region count are refreshed only after
// every terrain word is written.
void GameSession::analyzeTerrain(uint8_t)
{
    TraceScope scope("GameSession::analyzeTerrain");
    isleGraph.clear();
    std::vector<RegionRun> runs;
    const int32_t count = findRegions(runs);
    generateIsleGraph(runs, isleGraph);
    uint32_t* terrain = mapStore.getTerrainWords();
    for (const RegionRun& run : runs) {
        // Read once: a write through the terrain pointer could alias the run's fields.
        const uint32_t isle = (uint32_t(run.id) & 0xFF) << TerrainBits::IsleShift;
        const uint32_t kind = uint32_t(run.kind);
        const bool water = run.kind == int32_t(Isle::WaterKind);
        // The pointer walk relies on one row's cells being adjacent in the terrain array.
        uint32_t* row = &terrain[MapStore::cellIndex({run.firstX, run.row})];
        for (int x = run.firstX, end = run.endX; x < end; ++x, ++row) {
            uint32_t word = (*row & ~TerrainBits::IsleMask) | isle;
            // A cell whose terrain type does not satisfy its region's kind came there by folding.
            // A water region clears its low terrain bits and a land region sets SessionMark, while
            // matching cells lose SessionMark.
            if (!(terrainTypeConditions[terrainType(word)] & kind)) {
                // Folded into a region of the other kind.
                if (water)
                    word &= ~LowTerrainBits;
                else
                    word |= TerrainBits::SessionMark;
            } else {
                word &= ~TerrainBits::SessionMark;
            }
            *row = word;
        }
    }
    // The runs cover the whole map, and a cell's flags follow its objects alone.
    mapStore.updateAllCellFlags();
    isleGraph.makePairTables();
    mapStore.incrementChangeCount();
    mapStore.setRegionCount(count);
}

// For each cell, adds one to the isle's resourceCount for each live resource-player object in that
// cell's list whose properties are of the fish-grounds supertype. Counts are added to the existing
// values, not reset here.
void GameSession::countIsleResources()
{
    TraceScope scope("GameSession::countIsleResources");
    if (!bound())
        return;
    const int width = int(mapStore.getWidth());
    const int height = int(mapStore.getHeight());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Point<int> cell {x, y};
            const uint32_t head = mapStore.getCellValue(cell);
            // A cell with no objects has a head at or above ListEnd; a cell whose isle has no node
            // in the graph is skipped next.
            if (head >= MapStore::ListEnd)
                continue;
            Isle* isle = isleGraph.getIsle(getIsleId(cell));
            if (!isle)
                continue;
            for (uint32_t link = head; link < MapStore::ListEnd;
                 link = mapStore.getLink(link).next) {
                const ObjectId id = mapStore.getLink(link).objectId;
                if (objectOwner(id) != ResourcePlayer)
                    continue;
                const ObjectEntry* entry = mapStore.getObject(id);
                if (!entry || (entry->flags & ObjectFlags::Destroyed))
                    continue;
                if (isTypeNumberOf(propertiesOfObject(*entry), supertypes::FishGrounds))
                    ++isle->resourceCount;
            }
        }
    }
}

// Returns false off the map or when not bound, and true when properties is 0 or has no terrain
// parent. Otherwise the terrain record's TerrainKind must equal the class of the cell's terrain
// type.
bool GameSession::checkTerrainForProps(RecordHandle properties, int32_t x, int32_t y) const
{
    TraceScope scope("GameSession::checkTerrainForProps");
    const Point<int> cell {x, y};
    if (!mapStore.isInside(cell) || !bound())
        return false;
    const RecordHandle terrain = properties ? database->getParent(properties, relations.terrain2property) : 0;
    if (!terrain)
        return true;
    int32_t kind = -1;
    if (mapMgr) {
        const MapMgr::TerrainType& type = mapMgr->terrainTypes[terrainType(mapStore.getTerrainAt(cell))];
        // A missing mapMgr, an absent type or a class above 3 leaves kind at -1, and the
        // comparison is then made with -1.
        if (type.present() && type.classValue <= 3)
            kind = int32_t(type.classValue);
    }
    return kind == readField(getRecordData(terrain), Fields::Terrain::TerrainKind);
}
