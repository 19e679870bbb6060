// The painter's display records: per drawn object its animation slots, the
// graphics ids and counted references of its body and overlay images and its
// height over the terrain; records not used in a frame are dropped at its
// end. Beside them the cache of the last unpacked road block.
#pragma once

#include "game/gfx/GfxMgr.h"
#include "game/map/ObjectEntry.h"
#include "game/mapview/AnimationSlot.h"

#include <cstdint>
#include <map>
#include <vector>

class GameSession;
class MapStore;

constexpr uint32_t DISPLAY_FLAG_SMOKING = 0x1;

struct SmokePuff {
    int32_t x;
    int32_t y;
    int32_t size;
    int32_t frame;
};

struct DisplayProperties {
    uint32_t flags = 0;
    int32_t frameStamp = 0;
    std::vector<SmokePuff> smokePuffs;
    int32_t altitude = 0;
    uint32_t bodyGfxId = 0;
    uint32_t overlayGfxId = 0;
    ObjectEntry* object = nullptr;          // not owned
    GfxMgr::GfxGroup* group = nullptr;      // not owned
    GfxMgr::Gfx* bodyImage = nullptr;       // one use counted
    GfxMgr::Gfx* overlayImage = nullptr;    // one use counted
    AnimationSlot channels[4];
};

struct ImagePlacement {
    GfxMgr::Gfx* image = nullptr;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    uint32_t graphicsId = 0;
};

struct FeatureBlock {
    int32_t index = -1;
    const MapStore* store = nullptr;
    int32_t changeCount = 0;
    uint32_t words[256] = {};
};

extern std::map<ObjectId, DisplayProperties> propertyCache;
extern int32_t currentFrame;

// The object's record, brought up to date for the current frame once.
DisplayProperties& getProperties(ObjectId objectId, GfxMgr::GfxGroup* group, ObjectEntry* object, double time,
                                 GameSession* session);
// Ends a frame: records not used in it are dropped.
void advanceCurrentFrame();
void erasePropertyCacheItem(ObjectId objectId);
void erasePropertyCache();
// Pass 2 places the overlay image, any other the body image; false when the
// record has no such image.
bool getImagePlacement(ImagePlacement& out, const DisplayProperties& props, int32_t pass);
// The feature words of the 16 x 16-cell block holding the cell, valid until
// the next call; unpacked again when the map changed since.
const FeatureBlock& loadSegment(const MapStore& mapStore, int32_t x, int32_t y);

// The terrain height byte of a cell; 0 outside the map.
uint32_t cellHeight(const MapStore& mapStore, int32_t x, int32_t y);
// Altitude of an object in map pixels, from the height rule.
int32_t objectAltitude(const MapStore& mapStore, ObjectId objectId, const ObjectEntry& object);
