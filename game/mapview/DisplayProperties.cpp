/*
 * Keeps one display record per drawn object in propertyCache, keyed by object id. getProperties
 * creates or refreshes a record at most once per currentFrame value. It steps the animation slots,
 * composes the body and overlay graphics ids from the slot frames, and swaps the counted image
 * references only when an id changes. advanceCurrentFrame ends a frame: it releases and drops
 * every record not stamped with that frame, then starts the next one. objectAltitude derives an
 * object's height above the terrain, and loadSegment keeps one unpacked block of feature words for
 * reuse.
 */
#include "game/mapview/DisplayProperties.h"

#include "functional/framework/Trace.h"
#include "game/core/LevelOfDetail.h"
#include "game/map/MapStore.h"
#include "game/session/GameSession.h"

#include <cmath>
#include <cstring>

std::map<ObjectId, DisplayProperties> propertyCache;
int32_t currentFrame = 0;

namespace {

FeatureBlock featureBlock;

bool isMapPlayer(uint32_t player)
{
    return player >= 4 && player <= 11;
}

void release(GfxMgr::Gfx*& image)
{
    // The release goes through the image's own manager. The held pointer is cleared in every case.
    if (image && image->manager)
        image->manager->releaseGfx(image);
    image = nullptr;
}

void take(GfxMgr::Gfx*& held, GfxMgr::Gfx* image)
{
    // The new image is counted before the old one is released, so taking the image already held
    // never lets its count pass through zero.
    if (image)
        ++image->useCount;
    release(held);
    held = image;
}

void composeGraphicsIds(DisplayProperties& p)
{
    const uint32_t group = p.object ? p.object->typeId & 0x3FF : 0;
    // The body id holds the type's group number above GFX_GROUP_SHIFT, slot 1's frame from bit 11
    // up and slot 0's frame in the low bits. The overlay id holds slot 2's frame.
    p.bodyGfxId = group << GFX_GROUP_SHIFT | p.channels[1].frame << 11 | p.channels[0].frame;
    p.overlayGfxId = group << GFX_GROUP_SHIFT | p.channels[2].frame;
}

void releaseRecord(DisplayProperties& p)
{
    release(p.bodyImage);
    release(p.overlayImage);
}

void createRecord(DisplayProperties& p, ObjectId objectId, GfxMgr::GfxGroup* group, ObjectEntry* object, double time,
                  GameSession* session)
{
    p.frameStamp = currentFrame;
    p.flags = 0;
    p.group = group;
    p.object = object;
    p.bodyGfxId = (object->typeId & 0x3FF) << GFX_GROUP_SHIFT;
    // The groups carry no flag word that could ask for smoke, so no record smokes.
    for (AnimationSlot& slot : p.channels) {
        slot.reset(time);
        // A sleep of 0 lets the first due step run the program at once.
        slot.sleep = 0;
    }
    // Slots 0 to 2 start in advanceObjectAnimations; the flag is started here.
    const uint32_t owner = objectOwner(objectId);
    // A flag is started only for structures of owners 4 to 11 whose group has extra points. A
    // session is also needed to find the owner's flag animation.
    if (isMapPlayer(owner) && (object->flags & OBJECT_FLAG_STRUCTURE) && group && group->extraPointCount > 0 &&
        session) {
        const int32_t n = session->mapStore.getPlayerAnimIndex(uint8_t(owner));
        const GfxMgr::GfxGroup* flagGroup = group->owner ? group->owner->getGroup(0) : nullptr;
        const std::span<const int32_t> table =
            flagGroup ? flagGroup->getAnimations(getLevelOfDetail()) : std::span<const int32_t>();
        // A negative index, an index past the table or a negative table entry leaves the flag
        // stopped.
        if (n >= 0 && size_t(n) < table.size() && table[size_t(n)] >= 0) {
            AnimationSlot& flag = p.channels[3];
            flag.program = uint32_t(table[size_t(n)]);
            flag.nextStep = time;
            flag.speed = 8;
            flag.animation = uint32_t(n);
            runAnimationSlot(flag, flagGroup);
        }
    }
}

uint32_t heightAt(const MapStore& map, int32_t x, int32_t y)
{
    return map.isInside(Point<int>{x, y}) ? terrainHeight(map.getTerrainAt(Point<int>{x, y})) : 0;
}

} // namespace

uint32_t cellHeight(const MapStore& mapStore, int32_t x, int32_t y)
{
    return heightAt(mapStore, x, y);
}

int32_t objectAltitude(const MapStore& map, ObjectId objectId, const ObjectEntry& object)
{
    const int32_t x = object.x;
    const int32_t y = object.y;
    int32_t height;
    if (objectOwner(objectId) == 1) {
        // Owner 1 adds four units to the cell height for each unit in the top byte of
        // cellFlagBits.
        height = int32_t(heightAt(map, x, y) + 4 * (object.cellFlagBits >> 24));
    } else if (object.flags & OBJECT_FLAG_TOPMOST) {
        height = 0;
    } else if (object.flags & OBJECT_FLAG_STRUCTURE) {
        height = int32_t(heightAt(map, x, y));
    } else {
        // Other objects take the bilinear height at their pixel position. For example, cell (3.25,
        // 7.5) blends cells 3 and 4 by 0.25 and cells 7 and 8 by 0.5.
        const float world[2] = {float(object.pixelX()), float(object.pixelY())};
        float cell[2];
        worldToMap(cell, world);
        const int32_t ix = int32_t(cell[0]);
        const int32_t iy = int32_t(cell[1]);
        height = int32_t(interpolateHeight(float(heightAt(map, ix, iy)), float(heightAt(map, ix + 1, iy)),
                                           float(heightAt(map, ix, iy + 1)), float(heightAt(map, ix + 1, iy + 1)),
                                           cell[0] - float(ix), cell[1] - float(iy)));
    }
    // For example, a raised height of 10 gives (10 + 248) >> 2 = 64.
    if (object.flags & OBJECT_FLAG_RAISED)
        height += 248;
    return height >> 2;  // arithmetic: toward minus infinity
}

DisplayProperties& getProperties(ObjectId objectId, GfxMgr::GfxGroup* group, ObjectEntry* object, double time,
                                 GameSession* session)
{
    TraceScope scope("getProperties");
    // The altitude is refreshed on every call, even for a record already updated this frame.
    // Without a session it is 0.
    const int32_t altitude = session ? objectAltitude(session->mapStore, objectId, *object) : 0;
    auto found = propertyCache.find(objectId);
    if (found != propertyCache.end()) {
        DisplayProperties& p = found->second;
        p.altitude = altitude;
        // Later calls in the same frame return the record as it is, so animations step only once
        // per frame.
        if (p.frameStamp == currentFrame)
            return p;
        // 10 is the default speed for slots started from the object's animation words.
        advanceObjectAnimations(p, objectId, time, 10, session);
        const uint32_t oldBody = p.bodyGfxId;
        const uint32_t oldOverlay = p.overlayGfxId;
        composeGraphicsIds(p);
        // Images are looked up again only when their id changed; otherwise the counted reference
        // is kept.
        if (p.bodyGfxId != oldBody)
            take(p.bodyImage, getObjectMainGfx(p.group, p.object, p));
        if (p.overlayGfxId != oldOverlay)
            take(p.overlayImage, getObjectOverlayGfx(p.group, p.object, p));
        p.frameStamp = currentFrame;
        return p;
    }
    // The record keeps the group and object given here. Later calls use the cached record, and
    // their group and object arguments are ignored.
    DisplayProperties& p = propertyCache[objectId];
    // object must not be null, because createRecord reads its type id and flags.
    createRecord(p, objectId, group, object, time, session);
    p.altitude = altitude;
    advanceObjectAnimations(p, objectId, time, 10, session);
    composeGraphicsIds(p);
    take(p.bodyImage, getObjectMainGfx(p.group, p.object, p));
    take(p.overlayImage, getObjectOverlayGfx(p.group, p.object, p));
    return p;
}

void advanceCurrentFrame()
{
    TraceScope scope("advanceCurrentFrame");
    for (auto it = propertyCache.begin(); it != propertyCache.end();) {
        // Only records stamped with the frame now ending survive. The others release both image
        // references and are erased.
        if (it->second.frameStamp != currentFrame) {
            releaseRecord(it->second);
            it = propertyCache.erase(it);
        } else {
            ++it;
        }
    }
    // After the increment every surviving record is stale, so each must be requested again during
    // the next frame to survive it.
    ++currentFrame;
}

void erasePropertyCacheItem(ObjectId objectId)
{
    TraceScope scope("erasePropertyCacheItem");
    auto found = propertyCache.find(objectId);
    if (found == propertyCache.end())
        return;
    releaseRecord(found->second);
    propertyCache.erase(found);
}

void erasePropertyCache()
{
    TraceScope scope("erasePropertyCache");
    for (auto& [id, p] : propertyCache)
        releaseRecord(p);
    propertyCache.clear();
    // The block cache is reset as well, so the next loadSegment unpacks the block again.
    featureBlock = FeatureBlock{};
}

bool getImagePlacement(ImagePlacement& out, const DisplayProperties& props, int32_t pass)
{
    GfxMgr::Gfx* image = pass == 2 ? props.overlayImage : props.bodyImage;
    if (!image || !props.object)
        return false;
    // The image offset is measured from the group's hotspot. Without a group the offset is used as
    // it is.
    const Point<int> anchor = props.group ? props.group->hotspotA : Point<int>{0, 0};
    out.image = image;
    out.left = float(props.object->pixelX()) + float(image->offsetX - anchor.x);
    // Subtracting the altitude draws higher objects further up the screen.
    out.top = float(props.object->pixelY()) + float(image->offsetY - anchor.y) - float(props.altitude);
    out.right = out.left + float(image->width);
    out.bottom = out.top + float(image->height);
    out.graphicsId = pass == 2 ? props.overlayGfxId : props.bodyGfxId;
    return true;
}

const FeatureBlock& loadSegment(const MapStore& mapStore, int32_t x, int32_t y)
{
    TraceScope scope("loadSegment");
    // x >> 4 is the block column and y & ~15 is 16 * (y >> 4), giving 16 blocks per row. For
    // example, cell (40, 37) gives 2 + 32 = 34.
    const int32_t index = (x >> 4) + (y & ~15);
    // A block is reused only for the same index and store, and only when the store's change count
    // has not moved since it was unpacked.
    if (featureBlock.index == index && featureBlock.store == &mapStore &&
        featureBlock.changeCount == mapStore.getChangeCount())
        return featureBlock;
    // An index outside the store's areas gives all-zero words, and that result is cached like any
    // other.
    if (index < 0 || uint32_t(index) >= MapStore::AreaCount) {
        std::memset(featureBlock.words, 0, sizeof(featureBlock.words));
    } else {
        mapStore.decompressFeatureInfo(uint32_t(index), featureBlock.words);
    }
    featureBlock.index = index;
    featureBlock.store = &mapStore;
    featureBlock.changeCount = mapStore.getChangeCount();
    return featureBlock;
}
