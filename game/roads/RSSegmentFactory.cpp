#include "game/roads/RSSegmentFactory.h"

#include "game/roads/RSBuildSegment.h"
#include "game/roads/RoadRules.h"

RSBuildSegment* RSRoadSegmentFactory::createSegment(MapStore* map, const Point<int>& from, const Point<int>& to)
{
    return new (TRACKED("roadstuff"))
        RSBuildRoadSegment(map, from, to, getRoadPieceLimit(player));
}

void RSRoadSegmentFactory::removeAt(MapStore* map, const Point<int>& cell)
{
    if (map->isInside(cell)) {
        map->setTerrainAt(cell, map->getTerrainAt(cell) & ~TerrainBits::Road);
        map->setRoadAt(cell, 0);
    }
    struct Neighbour {
        Point<int> offset;
        uint32_t backBit;
    };
    constexpr Neighbour neighbours[4] = {
        {{0, -1}, WallMask::South}, {{-1, 0}, WallMask::East}, {{1, 0}, WallMask::West}, {{0, 1}, WallMask::North}};
    for (const Neighbour& nb : neighbours) {
        const Point<int> p {cell.x + nb.offset.x, cell.y + nb.offset.y};
        if (map->isInside(p))
            map->setRoadAt(p, int32_t(uint32_t(map->getRoadAt(p)) & ~nb.backBit & WallMask::Directions));
    }
}

RSBuildSegment* RSWallSegmentFactory::createSegment(MapStore* map, const Point<int>& from, const Point<int>& to)
{
    return new (TRACKED("roadstuff")) RSBuildWallSegment(map, from, to, wallKind);
}
