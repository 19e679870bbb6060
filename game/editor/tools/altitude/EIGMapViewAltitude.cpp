// Altitude and water on the editor map view.
#include "game/state/EIGMapView.h"

#include "functional/framework/Trace.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/map/TerrainConditions.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/TerrainClasses.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

bool hasStorage(Point<int> p)
{
    return p.x >= 0 && p.y >= 0 && p.x < MapStore::MapSize && p.y < MapStore::MapSize;
}

void setHeight(MapStore& store, Point<int> p, uint32_t height)
{
    store.setTerrainAt(p, (store.getTerrainAt(p) & ~TerrainBits::HeightMask) | height << TerrainBits::HeightShift);
}

// Per terrain type: whether its class is water (class 0).
using WetTypes = std::array<bool, MapMgr::TerrainTypeCount>;

WetTypes wetTypes(const MapMgr* mgr)
{
    WetTypes wet{};
    if (mgr)
        for (uint32_t t = 0; t < wet.size(); ++t)
            wet[t] = terrainClassOf(*mgr, t) == 0;
    return wet;
}

// isWater on a cell inside the map.
bool levelShore(EIGMapView& view, Point<int> cell, MapStore& map, const WetTypes& wet)
{
    bool water = false, land = false;
    for (const Point<int> at : {Point<int>{cell.x - 1, cell.y - 1}, Point<int>{cell.x, cell.y - 1},
                                Point<int>{cell.x - 1, cell.y}, cell}) {
        if (!map.isInside(at))
            continue;
        (wet[terrainType(map.getTerrainAt(at))] ? water : land) = true;
    }
    if (water && land)
        view.setAltitudeAtBrutally(cell, 0, &map);
    else if (water)
        setHeight(map, cell, 0);
    return water;
}

} // namespace

bool EIGMapView::isWater(Point<int> cell)
{
    TraceScope scope("EIGMapView::isWater");
    InGamePainter* p = getPainter();
    if (!p || !p->gameSession)
        return true;
    MapStore& map = p->gameSession->mapStore;
    if (!map.isInside(cell))
        return true;
    return levelShore(*this, cell, map, wetTypes(p->mapMgr));
}

void EIGMapView::setAltitudeAtBrutally(Point<int> cell, uint8_t altitude, MapStore* mapStore)
{
    TraceScope scope("EIGMapView::setAltitudeAtBrutally");
    if (!mapStore)
        return;
    MapStore& store = *mapStore;
    const int32_t a = altitude, g = maxGradient;
    const int width = int(store.getWidth()), height = int(store.getHeight());
    auto inside = [&](Point<int> p) { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; };
    if (hasStorage(cell) && int32_t(terrainHeight(store.getTerrainAt(cell))) == a) {
        bool settled = true;
        for (int dy = -1; dy <= 1 && settled; ++dy)
            for (int dx = -1; dx <= 1 && settled; ++dx) {
                const Point<int> n{cell.x + dx, cell.y + dy};
                if (!inside(n))
                    continue;
                const int32_t h = int32_t(terrainHeight(store.getTerrainAt(n)));
                settled = h >= a && h <= a + g;
            }
        if (settled)
            return;
    }
    // The marks are kept from call to call and only the cells a fill marked
    // are cleared: isWater fills from every shore cell of a generated map,
    // and zeroing a whole map of marks each time cost more than the fills.
    static std::vector<uint8_t> spareMarks;
    std::vector<uint8_t> visited = std::move(spareMarks);
    visited.resize(size_t(width) * size_t(height), 0);
    // Every cell ever queued stays in `queue`, which so lists the marks.
    // Kept from call to call as well: the water plane fills from every shore cell.
    static std::vector<Point<int>> spareQueue;
    std::vector<Point<int>> queue = std::move(spareQueue);
    queue.clear();
    // A start point without storage (one past a 256-cell map) is not
    // written; its spread into the map still runs.
    if (hasStorage(cell))
        setHeight(store, cell, uint32_t(a));
    queue.push_back(cell);
    for (size_t next = 0; next < queue.size(); ++next) {
        const Point<int> q = queue[next];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Point<int> n{q.x + dx, q.y + dy};
                if (!inside(n))
                    continue;
                uint8_t& mark = visited[size_t(n.y) * size_t(width) + size_t(n.x)];
                if (mark)
                    continue;
                const int32_t d = (std::abs(dx) + std::abs(dy)) * g;
                const int32_t low = std::max(a - d, 0), high = std::min(a + d, 255);
                const int32_t h = int32_t(terrainHeight(store.getTerrainAt(n)));
                if (h >= low && h <= high)
                    continue;
                setHeight(store, n, uint32_t(h < low ? low : high));
                mark = 1;
                queue.push_back(n);
            }
    }
    for (const Point<int>& q : queue)
        if (inside(q))
            visited[size_t(q.y) * size_t(width) + size_t(q.x)] = 0;
    spareMarks = std::move(visited);
    spareQueue = std::move(queue);
}

void EIGMapView::makeWaterPlane()
{
    TraceScope scope("EIGMapView::makeWaterPlane");
    InGamePainter* p = getPainter();
    if (!p || !p->gameSession)
        return;
    MapStore& store = p->gameSession->mapStore;
    const int width = int(store.getWidth()), height = int(store.getHeight());
    const int32_t g = maxGradient;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (store.getCellFlagWord({x, y}) & TerrainCondition::Water)
                setHeight(store, {x, y}, 0);
    for (int y = 0; y < height; ++y)
        setHeight(store, {0, y}, 0);
    for (int x = 0; x < width; ++x)
        setHeight(store, {x, 0}, 0);
    for (int y = 1; y < height; ++y)
        for (int x = 1; x < width; ++x) {
            int32_t h = int32_t(terrainHeight(store.getTerrainAt({x, y})));
            struct Neighbour {
                int dx, dy;
                int32_t d;
            };
            for (Neighbour n : {Neighbour{-1, -1, 2 * g}, Neighbour{0, -1, g}, Neighbour{-1, 0, g}}) {
                const int32_t hn = int32_t(terrainHeight(store.getTerrainAt({x + n.dx, y + n.dy})));
                if (hn - n.d > h)
                    h = hn - n.d;
                else if (hn + n.d < h)
                    h = hn + n.d;
            }
            setHeight(store, {x, y}, uint32_t(h));
        }
    for (int y = 0; y <= height; ++y)
        setAltitudeAtBrutally({width, y}, 0, &store);
    for (int x = 1; x < width; ++x)
        setAltitudeAtBrutally({x, height}, 0, &store);
    // Levelling changes heights only, so the types' classes hold for the whole pass.
    const WetTypes wet = wetTypes(p->mapMgr);
    const uint32_t* terrain = store.getTerrainWords();
    auto wetAt = [&](int x, int y) { return wet[terrainType(terrain[MapStore::cellIndex({x, y})])]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The cell and those above and left of it, as levelShore looks at them.
            bool water = false, land = false;
            (wetAt(x, y) ? water : land) = true;
            if (x > 0)
                (wetAt(x - 1, y) ? water : land) = true;
            if (y > 0) {
                (wetAt(x, y - 1) ? water : land) = true;
                if (x > 0)
                    (wetAt(x - 1, y - 1) ? water : land) = true;
            }
            if (water && land)
                setAltitudeAtBrutally({x, y}, 0, &store);
            else if (water)
                setHeight(store, {x, y}, 0);
        }
}
