/*
 * Keeps one preview record per cell in a process-wide list, searched linearly by cell. Each record
 * owns a blank map object that setWallInfo makes and buildTransparentWall fills. Changing the mask
 * resets and refills that object. A record always leaves the list before its object is dropped.
 */
#include "game/roads/WallInfo.h"

#include "game/roads/RoadRules.h"

#include <algorithm>

namespace {

std::vector<WallInfo> wallInfoList;

std::vector<WallInfo>::iterator findRecord(Point<int> point)
{
    return std::find_if(wallInfoList.begin(), wallInfoList.end(),
                        [&](const WallInfo& w) { return w.x == point.x && w.y == point.y; });
}

void dropObject(MapStore& map, ObjectId object)
{
    map.resetObject(object);
    map.deleteObject(object);
}

} // namespace

void setWallInfo(MapStore& map, Point<int> point, uint8_t mask, bool family1007, RecordHandle player)
{
    const auto record = findRecord(point);
    if (record == wallInfoList.end()) {
        // A mask holding only the Linked bit, or a cell outside the map, makes no record; a failed
        // newObject leaves none either.
        if (!(mask & WallMask::Directions) || !map.isInside(point))
            return;
        const ObjectEntry blank {};
        const ObjectId object = map.newObject(0, blank);
        if (!object)
            return;
        wallInfoList.push_back({point.x, point.y, mask, object});
        buildTransparentWall(point, mask, family1007, player, object);
        return;
    }
    // Only an exact 0 removes the record. A kept record is refilled with its new mask, Linked bit
    // included.
    if (mask == 0) {
        const ObjectId object = record->object;
        wallInfoList.erase(record);
        dropObject(map, object);
        return;
    }
    record->mask = mask;
    map.resetObject(record->object);
    buildTransparentWall(point, mask, family1007, player, record->object);
}

uint8_t getWallInfo(MapStore&, Point<int> point)
{
    const auto record = findRecord(point);
    return record == wallInfoList.end() ? 0 : record->mask;
}

void clearWallInfo(MapStore& map)
{
    std::vector<WallInfo> records;
    // The list is emptied before the objects are dropped.
    records.swap(wallInfoList);
    for (const WallInfo& w : records)
        dropObject(map, w.object);
}

const std::vector<WallInfo>& getWallInfoList()
{
    return wallInfoList;
}
