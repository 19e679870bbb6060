#include "game/state/EIGMapView.h"

#include "functional/framework/Trace.h"
#include "game/gfx/MapMgr.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"

#include "functional/random/CRandom.h"

namespace {

bool isWaterType(const MapMgr* mapMgr, uint32_t type)
{
    if (!mapMgr)
        return type == 0;
    const MapMgr::TerrainType& t = mapMgr->terrainTypes[type];
    return t.present() && t.classValue == 0;
}

} // namespace

void EIGMapView::doEditorStuff()
{
    // The editor frame's object panel is not built yet; nothing listens.
}

bool EIGMapView::isWater(Point<int> cell)
{
    return traced("EIGMapView::isWater", [&] {
        InGamePainter* p = getPainter();
        if (!p->gameSession)
            return true;
        MapStore& map = p->gameSession->mapStore;
        if (!map.isInside(cell))
            return true;
        bool water = false, land = false;
        for (const Point<int> at : {cell, Point<int>{cell.x - 1, cell.y}, Point<int>{cell.x, cell.y - 1},
                                    Point<int>{cell.x - 1, cell.y - 1}}) {
            if (!map.isInside(at))
                continue;
            (isWaterType(p->mapMgr, terrainType(map.getTerrainAt(at))) ? water : land) = true;
        }
        if (water && land)
            map.setTerrainAt(cell, map.getTerrainAt(cell) & ~TerrainBits::HeightMask);
        return water;
    });
}

void EIGMapView::setTerrainTileAt(Point<int> cell, int32_t terrainClass, int32_t tile, MapStore* mapStore,
                                  MapMgr* mapMgr)
{
    traced("EIGMapView::setTerrainTileAt", [&] {
        if (!mapStore || !mapStore->isInside(cell))
            return;
        uint32_t variant = uint32_t(tile) & TerrainBits::VariantMask;
        if (variant == 0 && mapMgr) {
            const uint32_t count = mapMgr->terrainTypes[terrainClass & 15].variantCount();
            variant = count ? uint32_t(crtRand()) % count : 0;
        }
        const uint32_t kept = mapStore->getTerrainAt(cell) & (TerrainBits::HeightMask | TerrainBits::IsleMask);
        mapStore->setTerrainAt(cell, kept | (uint32_t(terrainClass) << TerrainBits::TypeShift & TerrainBits::TypeMask) |
                                         variant);
        mapStore->incrementChangeCount();
    });
}
