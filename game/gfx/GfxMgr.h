// The graphics groups of the game's objects: per group a frame table and
// footprint ('bmap'), paths and hotspots ('path') and animation programs
// ('anim'), and its frames, pictures of the data cache loaded on demand and
// addressed by graphics id: group in bits 22-31, a second frame number in
// bits 11-21, the first frame number in bits 0-10.
#pragma once

#include "functional/framework/TrackedHeap.h"
#include "game/core/Point.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <span>
#include <vector>

class ArchiveEntry;
class DataCache;
class ImageDataCacheNode;

constexpr uint32_t GFX_GROUP_SHIFT = 22;
constexpr uint32_t GFX_GROUP_SLOTS = 1024;
constexpr uint32_t GFX_PATH_SLOTS = 64;
constexpr uint32_t GFX_FRAME_RECORD_SLOTS = 16;
constexpr uint32_t GFX_EXTRA_POINT_SLOTS = 4;
constexpr uint32_t GFX_INDEXED_POINT_SLOTS = 8;
constexpr uint32_t GFX_ANIMATION_LISTS = 4;
constexpr uint32_t GFX_COMPOSED_PIXEL_FORMAT = 0x34343434;
// Released frames stay this long for a user that wants them again soon.
constexpr uint32_t GFX_RELEASED_FRAME_MS = 5000;

// The graphics id of the first frame of the group a type id names.
constexpr uint32_t graphicsIdOfType(uint32_t typeId) { return (typeId & 0x3FF) << GFX_GROUP_SHIFT; }

struct pathStruct {
    int32_t id = 0;
    uint32_t count = 0;
    Point<int>* points = nullptr;
};

class GfxMgr : public TrackedObject {
public:
    class GfxGroup;

    class Gfx : public TrackedObject {
    public:
        ~Gfx();
        uint16_t* pixels = nullptr;
        int32_t useCount = 0;
        uint32_t releaseTime = 0;
        uint32_t id = 0;
        GfxMgr* manager = nullptr;
        GfxGroup* group = nullptr;  // the group whose map holds it
        std::list<Gfx*>::iterator listPosition;
        bool inList = false;
        ImageDataCacheNode* image = nullptr;  // null for a composed frame, which owns its pixels
        int32_t width = 0;
        int32_t height = 0;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        uint32_t pixelFormat = 0;
    };

    class GfxGroup : public TrackedObject {
    public:
        GfxGroup(GfxMgr* owner, const char* name);
        ~GfxGroup();
        GfxGroup(const GfxGroup&) = delete;
        GfxGroup& operator=(const GfxGroup&) = delete;

        Gfx* getGfx(uint32_t id);
        Gfx* loadGfx(uint32_t id);
        // Null from index 64 on; 16 to 31 are built on first use as the
        // reverse of index - 16 when they are empty.
        pathStruct* getPath(int32_t index);
        // Copies the source over the canvas at the offset, clipped to the canvas.
        static void mergeGfx(uint16_t* canvas, int32_t canvasWidth, int32_t canvasHeight, const uint16_t* source,
                             int32_t sourceWidth, int32_t sourceHeight, int32_t offsetX, int32_t offsetY);

        // The footprint is the frame table's dimensions once 'bmap' was read.
        bool hasFootprint() const { return footprintRead; }
        uint32_t footprintWidth() const { return tableWidth; }
        uint32_t footprintHeight() const { return tableHeight; }
        // The entry words of animation list level (0 to 3): the pool index of
        // each animation's first word, or -1 for none; empty for other levels.
        std::span<const int32_t> getAnimations(int32_t level) const;
        std::span<const uint32_t> getPool() const;

        GfxMgr* owner;
        std::map<uint32_t, Gfx*> frames;
        uint8_t header[8] = {};
        uint32_t pixelFormat = 0;
        int32_t lastFrameWidth = 10;
        int32_t lastFrameHeight = 10;
        char name[17] = {};
        pathStruct paths[GFX_PATH_SLOTS];
        uint32_t* poolBegin = nullptr;
        uint32_t* poolEnd = nullptr;
        uint32_t* animationBegin[GFX_ANIMATION_LISTS] = {};
        uint32_t* animationEnd[GFX_ANIMATION_LISTS] = {};
        uint32_t* frameTable = nullptr;
        uint32_t tableWidth = 0;
        uint32_t tableHeight = 0;
        bool footprintRead = false;
        uint32_t frameRecords[GFX_FRAME_RECORD_SLOTS][5] = {};
        uint32_t frameCount = 0;
        uint32_t defaultFrame = 0;
        uint32_t hotspotFlags = 0;  // bit 0: hotspot A read; bit 1: hotspot B read
        Point<int> hotspotA{0, 0};
        Point<int> hotspotB{0, 0};
        Point<int> extraPoints[GFX_EXTRA_POINT_SLOTS] = {};
        Point<int> indexedPoints[GFX_INDEXED_POINT_SLOTS] = {};
        uint32_t extraPointCount = 0;

    private:
        friend class GfxMgr;
        void installDefaultFrame();
        void readBitmap(ArchiveEntry* entry);
        void readPaths(ArchiveEntry* entry);
        void readAnimations(ArchiveEntry* entry);
        void validateAnimations() const;
        void findDefaultFrame();
        void clearPaths();
        void frameImageName(uint32_t frame, char out[32]) const;
    };

    explicit GfxMgr(DataCache* dataCache);
    virtual ~GfxMgr();
    GfxMgr(const GfxMgr&) = delete;
    GfxMgr& operator=(const GfxMgr&) = delete;

    // Reads the group's entries and stores it at index & 0x3FF (a whole type
    // id may be passed), replacing and deleting a group stored there.
    uint32_t addGroupFromCache(const char* name, uint32_t index);
    // The group of bits 22-31 of a graphics id; null for an empty slot.
    GfxGroup* getGroup(uint32_t graphicsId) const;
    uint32_t getGroupCount() const { return uint32_t(groups.size()); }
    // None for id 0 and an empty group; the caller adds one to the frame's
    // use count while it holds it and lets it go with releaseGfx.
    Gfx* getGfx(uint32_t id);
    void releaseGfx(Gfx* frame);
    // Deletes every group and gives the animation arena back.
    void clear();

    DataCache* getDataCache() const { return dataCache; }
    size_t releasedFrameCount() const { return releasedFrames.size(); }

    // Milliseconds for the released-frame sweep.
    std::function<uint32_t()> tickSource;

private:
    void takeOutOfReleased(Gfx* frame);
    void sweepReleased();

    std::list<Gfx*> releasedFrames;  // most recently released first
    std::vector<GfxGroup*> groups;
    DataCache* dataCache;
};
