/*
 * Builds graphics groups from three archive entries per group name and hands out their frames by
 * graphics id. addGroupFromCache reads the frame table, then the paths and hotspots, then the
 * animation lists and their pool, which are copied into the read-only arena. Frames are pictures
 * of the data cache: a single picture is shared, and two pictures are merged onto a new canvas.
 * Each group's map owns its frames. A frame whose use count falls to zero waits in the manager's
 * released list until a later lookup sweeps it out after GFX_RELEASED_FRAME_MS, and the group
 * deletes it when the frame is found stale.
 */
#include "game/gfx/GfxMgr.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/LittleEndian.h"
#include "functional/render/DataCache.h"
#include "game/core/LevelOfDetail.h"
#include "game/gfx/AnimationProgram.h"
#include "game/gfx/ReadOnlyArena.h"
#include "platform/Time.h"
#include "zk3archive/Archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t BMAP_TAG = makeArchiveTag('b', 'm', 'a', 'p');
constexpr uint32_t PATH_TAG = makeArchiveTag('p', 'a', 't', 'h');
constexpr uint32_t ANIM_TAG = makeArchiveTag('a', 'n', 'i', 'm');
// A damaged picture header must not make us allocate gigabytes for a canvas.
constexpr int64_t MAX_CANVAS_PIXELS = 4096 * 4096;

// Bounded little-endian reading of a whole entry: a read past the end
// answers false and leaves the position at the end.
class EntryBytes {
public:
    // Takes the size from a seek to the end (origin 2), then reads the whole entry. A short read
    // shrinks the buffer to the bytes received, so later reads fail instead of seeing unread
    // bytes.
    explicit EntryBytes(ArchiveEntry* entry)
    {
        entry->seek(0, 2);
        const uint32_t size = entry->tell();
        entry->seek(0, 0);
        bytes.resize(size);
        uint32_t got = 0;
        if (size > 0)
            entry->read(size, bytes.data(), &got);
        bytes.resize(got);
    }
    size_t left() const { return bytes.size() - position; }
    bool u32(uint32_t& value)
    {
        if (left() < 4)
            return false;
        value = readLE32(bytes, position);
        position += 4;
        return true;
    }
    bool i32(int32_t& value)
    {
        uint32_t word = 0;
        if (!u32(word))
            return false;
        value = int32_t(word);
        return true;
    }
    bool point(Point<int>& p) { return i32(p.x) && i32(p.y); }
    bool raw(void* out, size_t size)
    {
        if (left() < size)
            return false;
        std::memcpy(out, bytes.data() + position, size);
        position += size;
        return true;
    }
    // fits, below, divides the remaining bytes by the item size instead of multiplying the count.
    // For example, 10 bytes left and 4-byte items allow 2 items, and a count near four billion
    // cannot overflow.
    bool skip(uint64_t size)
    {
        if (left() < size)
            return false;
        position += size_t(size);
        return true;
    }
    // Whether count items of itemBytes each fit in what is left, without overflow.
    bool fits(uint64_t count, uint64_t itemBytes) const { return count <= left() / itemBytes; }

private:
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

// Gives null for a missing cache, archive or entry. An entry that is returned must be released,
// which the callers do through EntryCloser.
ArchiveEntry* openGroupEntry(DataCache* cache, uint32_t tag, const char* name)
{
    Archive* archive = cache ? cache->getArchive() : nullptr;
    ArchiveEntry* entry = nullptr;
    if (!archive || !archive->openEntry(tag, name, &entry))
        return nullptr;
    return entry;
}

// Releases the entry when the scope ends, including when a read throws.
struct EntryCloser {
    ArchiveEntry* entry;
    ~EntryCloser()
    {
        if (entry)
            entry->release();
    }
};

} // namespace

// A frame shown straight from a cache picture gives back the reference loadGfx took. A composed
// frame frees its own canvas instead.
GfxMgr::Gfx::~Gfx()
{
    if (image)
        image->release();
    else
        _deallocate(pixels);
}

GfxMgr::GfxGroup::GfxGroup(GfxMgr* groupOwner, const char* groupName) : owner(groupOwner)
{
    // Copies at most 16 characters into the 17-byte name. The last byte stays zero from its
    // initializer, so the name is always terminated.
    std::strncpy(name, groupName ? groupName : "", 16);
}

GfxMgr::GfxGroup::~GfxGroup()
{
    clearPaths();
    for (auto& [id, frame] : frames) {
        // Each frame leaves the manager's released list before it is deleted, so the list keeps no
        // pointer to freed memory.
        owner->takeOutOfReleased(frame);
        delete frame;
    }
    _deallocate(frameTable);
}

void GfxMgr::GfxGroup::clearPaths()
{
    for (pathStruct& path : paths) {
        _deallocate(path.points);
        path = pathStruct{};
    }
}

// Stands in for a missing or damaged frame table: a 1x1 table holding 1, and one frame record with
// fields 2 and 3 set to 30. The footprint is marked as unread.
void GfxMgr::GfxGroup::installDefaultFrame()
{
    _deallocate(frameTable);
    frameTable = nullptr;
    frameTable = static_cast<uint32_t*>(trackedAllocate(4, "GfxMgr::addGroupFromCache unsigned[1]", __FILE__, __LINE__));
    frameTable[0] = 1;
    tableWidth = tableHeight = 1;
    footprintRead = false;
    std::memset(frameRecords, 0, sizeof frameRecords);
    frameRecords[0][2] = 30;
    frameRecords[0][3] = 30;
    frameCount = 1;
}

void GfxMgr::GfxGroup::readBitmap(ArchiveEntry* entry)
{
    EntryBytes in(entry);
    uint32_t a = 0, b = 0, n = 0;
    uint8_t entryHeader[8];
    // Layout: 8 header bytes, width a, height b, a*b table words, a record count n, then 5-word
    // (20-byte) records. The table's size is checked against the data before it is allocated. For
    // example, a=3 and b=2 need 24 bytes left.
    bool ok = in.raw(entryHeader, 8) && in.u32(a) && in.u32(b) && a != 0 && b != 0 && in.fits(uint64_t(a) * b, 4);
    std::vector<uint32_t> table;
    if (ok) {
        table.resize(size_t(a) * b);
        // These reads cannot fail, since fits was checked for the whole table. The same holds for
        // the records below.
        for (uint32_t& value : table)
            in.u32(value);
        ok = in.u32(n) && in.fits(n, 20);
    }
    if (!ok) {
        logPrintf("4000 .gfxmgr: Damaged frame table in group %s.\n", name);
        installDefaultFrame();
        return;
    }
    // The header and the table are stored only after the entry proved whole, so a damaged entry
    // leaves the default frame in place.
    std::memcpy(header, entryHeader, 8);
    frameTable = static_cast<uint32_t*>(trackedAllocateArray(table.size(), 4, "GfxMgr::addGroupFromCache unsigned[x]", __FILE__, __LINE__));
    std::copy(table.begin(), table.end(), frameTable);
    tableWidth = a;
    tableHeight = b;
    footprintRead = true;
    if (n > GFX_FRAME_RECORD_SLOTS)
        logPrintf("4000 .gfxmgr: Group %s has %u frame records; the ones beyond %u are skipped.\n", name, n, GFX_FRAME_RECORD_SLOTS);
    // fits(n, 20) covered all n records, but only the first 16 are kept.
    frameCount = std::min(n, GFX_FRAME_RECORD_SLOTS);
    for (uint32_t i = 0; i < frameCount; ++i)
        for (uint32_t& value : frameRecords[i])
            in.u32(value);
}

void GfxMgr::GfxGroup::readPaths(ArchiveEntry* entry)
{
    EntryBytes in(entry);
    uint32_t records = 0;
    // The header is copied straight from the entry, even when the count that follows is
    // unreadable. Each record is at least an id and a count (8 bytes), which bounds the record
    // count.
    if (!in.raw(header, 8) || !in.u32(records) || !in.fits(records, 8)) {
        logPrintf("4000 .gfxmgr: Damaged paths in group %s.\n", name);
        return;
    }
    for (uint32_t r = 0; r < records; ++r) {
        uint32_t id = 0, k = 0;
        Point<int> p{0, 0};
        bool ok = in.u32(id) && in.u32(k);
        // Ids below 64 are paths of k 8-byte points, each replacing any path already stored under
        // that id.
        if (ok && id < GFX_PATH_SLOTS) {
            ok = in.fits(k, 8);
            if (ok) {
                pathStruct& path = paths[id];
                _deallocate(path.points);
                path = pathStruct{};
                path.points = static_cast<Point<int>*>(trackedAllocateArray(k, sizeof(Point<int>), "GfxMgr::addGroup Point<int>[x]", __FILE__, __LINE__));
                for (uint32_t i = 0; i < k; ++i)
                    in.point(path.points[i]);
                path.id = int32_t(id);
                path.count = k;
            }
        } else if (ok) {
            ok = in.point(p);
            if (ok && id < 80) {
                hotspotA = p;
                hotspotFlags |= 1;
            } else if (ok && id < 96) {
                if (extraPointCount < GFX_EXTRA_POINT_SLOTS)
                    extraPoints[extraPointCount++] = p;
                else
                    logPrintf("4000 .gfxmgr: Group %s has more than %u extra points; point %u is skipped.\n", name, GFX_EXTRA_POINT_SLOTS, id);
            } else if (ok && id < 104) {
                indexedPoints[id - 96] = p;
            } else if (ok && id < 112) {
                logPrintf("4000 .gfxmgr: Group %s: path id %u has no slot and is skipped.\n", name, id);
            } else if (ok) {
                hotspotB = p;
                hotspotFlags |= 2;
            }
        }
        // A failed read discards every path and point the group holds, so a damaged entry never
        // leaves half its data.
        if (!ok) {
            logPrintf("4000 .gfxmgr: Damaged paths in group %s.\n", name);
            clearPaths();
            hotspotFlags = 0;
            hotspotA = hotspotB = Point<int>{0, 0};
            std::fill(std::begin(extraPoints), std::end(extraPoints), Point<int>{0, 0});
            std::fill(std::begin(indexedPoints), std::end(indexedPoints), Point<int>{0, 0});
            extraPointCount = 0;
            return;
        }
    }
}

void GfxMgr::GfxGroup::readAnimations(ArchiveEntry* entry)
{
    EntryBytes in(entry);
    // Checked whole before anything is appended, so that a damaged entry
    // takes no room in the arena.
    uint32_t count = 0;
    uint32_t lengths[GFX_ANIMATION_LISTS] = {};
    std::vector<std::vector<uint32_t>> lists(GFX_ANIMATION_LISTS);
    std::vector<uint32_t> pool;
    // Layout: a list count, then each list as a length and its words, then the pool length and the
    // pool. Only the first four lists are kept, and the rest are skipped.
    bool ok = in.u32(count);
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t length = 0;
        // A count that runs past the data ends the reading here, not after
        // up to four billion empty turns.
        ok = in.u32(length) && in.fits(length, 4);
        if (!ok)
            break;
        if (i < GFX_ANIMATION_LISTS) {
            lengths[i] = length;
            lists[i].resize(length);
            for (uint32_t& word : lists[i])
                in.u32(word);
        } else {
            // This cannot fail, because fits(length, 4) was just checked.
            in.skip(uint64_t(length) * 4);
        }
    }
    uint32_t poolLength = 0;
    ok = ok && in.u32(poolLength) && in.fits(poolLength, 4);
    if (!ok) {
        logPrintf("4000 .gfxmgr: Damaged animations in group %s.\n", name);
        return;
    }
    pool.resize(poolLength);
    for (uint32_t& word : pool)
        in.u32(word);

    // The four lists and the pool must fit together in the arena's remaining space, and the arena
    // must exist and be unsealed. Otherwise nothing is appended and the group has no animations.
    size_t words = poolLength;
    for (uint32_t length : lengths)
        words += length;
    if (!readOnlyArena.begin || readOnlyArena.sealed
        || words > size_t(readOnlyArena.end - readOnlyArena.next) / sizeof(uint32_t)) {
        logPrintf("4000 .gfxmgr: No room for the animations of group %s.\n", name);
        return;
    }
    // Lists are laid out in order with the pool after them. Each begin and end pair marks the
    // words of one list.
    for (uint32_t i = 0; i < GFX_ANIMATION_LISTS; ++i) {
        animationBegin[i] = appendToReadOnlyArena(lengths[i]);
        std::copy(lists[i].begin(), lists[i].end(), animationBegin[i]);
        animationEnd[i] = animationBegin[i] + lengths[i];
    }
    poolBegin = appendToReadOnlyArena(poolLength);
    std::copy(pool.begin(), pool.end(), poolBegin);
    poolEnd = poolBegin + poolLength;
}

// Empty until readAnimations has stored a pool.
std::span<const uint32_t> GfxMgr::GfxGroup::getPool() const
{
    return poolBegin ? std::span<const uint32_t>(poolBegin, poolEnd) : std::span<const uint32_t>();
}

std::span<const int32_t> GfxMgr::GfxGroup::getAnimations(int32_t level) const
{
    // The level is bounds-checked before indexing, so any level outside 0 to 3 gives an empty
    // span.
    if (level < 0 || uint32_t(level) >= GFX_ANIMATION_LISTS || !animationBegin[level])
        return {};
    // The entry words are read as signed so that "no program" is -1.
    return {reinterpret_cast<const int32_t*>(animationBegin[level]), size_t(animationEnd[level] - animationBegin[level])};
}

// Only logs problems and changes nothing.
void GfxMgr::GfxGroup::validateAnimations() const
{
    const std::span<const uint32_t> pool = getPool();
    for (uint32_t i = 0; i < GFX_ANIMATION_LISTS; ++i) {
        const std::span<const int32_t> list = getAnimations(int32_t(i));
        for (size_t j = 0; j < list.size(); ++j) {
            const uint32_t start = uint32_t(list[j]);
            if (start == ANIMATION_NO_PROGRAM)
                continue;
            bool halted = false;
            // The scan runs straight through the pool from the entry word and does not follow
            // count-down jumps. Each word must be the exact ANIMATION_HALT word or carry one of
            // six command bytes. A word with the 'H' low byte but other bits set counts as
            // invalid.
            for (uint32_t at = start; at < pool.size(); ++at) {
                const uint32_t word = pool[at];
                if (word == ANIMATION_HALT) {
                    halted = true;
                    break;
                }
                const uint8_t command = uint8_t(word);
                if (command == ANIM_SET_COUNTER || command == ANIM_COUNT_DOWN || command == ANIM_SET_VALUE
                    || command == ANIM_FRAME || command == ANIM_PERIOD || command == ANIM_SLEEP)
                    continue;
                logPrintf("4000 .gfxmgr: In group %s animation %d.%d: Invalid command at %d.\n", name, int(j), int(i), int(at));
                logPrintf("4000 .gfxmgr: Value %08x\n", word);
                break;
            }
            // This is logged both for an invalid command and for a program that runs off the end
            // of the pool.
            if (!halted)
                logPrintf("4000 .gfxmgr: Invalid animation in group %s: %d.%d.\n", name, int(j), int(i));
        }
    }
}

void GfxMgr::GfxGroup::findDefaultFrame()
{
    defaultFrame = 0;
    const std::span<const int32_t> level = getAnimations(getLevelOfDetail());
    const std::span<const int32_t> first = getAnimations(0);
    // The test uses the current level-of-detail list, but the program that runs is entry 0 of list
    // 0.
    if (level.empty() || uint32_t(level[0]) == ANIMATION_NO_PROGRAM || first.empty())
        return;
    const std::span<const uint32_t> pool = getPool();
    AnimationRegisters registers;
    registers.position = uint32_t(first[0]);
    if (registers.position >= pool.size())
        return;
    // The stop reason is ignored. defaultFrame is the frame register after one step, or 0 if no
    // frame word ran. For example, a first word of 0x00000546 ('F' with operand 5) followed by a
    // sleep gives frame 5.
    stepAnimationProgram(pool.data(), uint32_t(pool.size()), registers);
    defaultFrame = registers.frame;
}

pathStruct* GfxMgr::GfxGroup::getPath(int32_t index)
{
    TraceScope scope("GfxMgr::GfxGroup::getPath");
    if (index < 0 || uint32_t(index) >= GFX_PATH_SLOTS)
        return nullptr;
    pathStruct& path = paths[index];
    // A reverse path is built once and then kept. For example, if index 20 is empty and path 4
    // holds P0, P1, P2, index 20 becomes P2, P1, P0 with id 20.
    if (index >= 16 && index < 32 && path.count == 0 && !path.points) {
        const pathStruct& forward = paths[index - 16];
        if (forward.count > 0) {
            path.points = static_cast<Point<int>*>(trackedAllocateArray(forward.count, sizeof(Point<int>), "GfxMgr::GfxGroup::getPath Point<int>[x]", __FILE__, __LINE__));
            std::reverse_copy(forward.points, forward.points + forward.count, path.points);
            path.count = forward.count;
            path.id = index;
        }
    }
    return &path;
}

void GfxMgr::GfxGroup::frameImageName(uint32_t frame, char out[32]) const
{
    // Appends four hex digits of frame-1: frame 1 gives "name0000", and frame 0 wraps to "ffff".
    std::snprintf(out, 32, "%s%04x", name, (frame - 1) & 0xFFFF);
}

GfxMgr::Gfx* GfxMgr::GfxGroup::loadGfx(uint32_t id)
{
    TraceScope scope("GfxMgr::GfxGroup::loadGfx");
    // Bits 0-10 hold the first frame and bits 11-21 the second. For example, id 0x803 gives a=3
    // and b=1.
    const uint32_t a = id & 0x7FF;
    const uint32_t b = (id >> 11) & 0x7FF;
    char imageName[32];
    frameImageName(a, imageName);
    ImageDataCacheNode* imageA = owner->dataCache ? owner->dataCache->loadImage(imageName) : nullptr;
    if (!imageA) {
        logPrintf("3000 .gfxmgr: Frame not found (%s).\n", imageName);
        lastFrameWidth = lastFrameHeight = 0;
        return nullptr;
    }
    // Set on the group whenever a frame is found, not only for composed frames.
    pixelFormat = GFX_COMPOSED_PIXEL_FORMAT;
    stampDataCacheNode(imageA);
    const SurfaceDesc& surfaceA = imageA->surface;
    // A single frame points at the cache picture's pixels and holds a reference to it, so the
    // pixels live as long as the frame.
    if (b == 0) {
        Gfx* frame = new (TRACKED("GfxMgr::Gfx")) Gfx;
        frame->pixels = static_cast<uint16_t*>(surfaceA.pixels);
        frame->id = id;
        frame->manager = owner;
        frame->group = this;
        frame->image = imageA;
        imageA->addRef();
        frame->width = surfaceA.width;
        frame->height = surfaceA.height;
        frame->offsetX = imageA->offsetX;
        frame->offsetY = imageA->offsetY;
        lastFrameWidth = frame->width;
        lastFrameHeight = frame->height;
        frames[id] = frame;
        return frame;
    }

    frameImageName(b, imageName);
    ImageDataCacheNode* imageB = owner->dataCache->loadImage(imageName);
    stampDataCacheNode(imageB);
    // The canvas covers both pictures at their offsets. For example, A at (2,0) sized 10x8 and B
    // at (0,4) sized 6x6 give a 12x10 canvas. A missing second picture leaves A's extent.
    int64_t w = int64_t(imageA->offsetX) + surfaceA.width;
    int64_t h = int64_t(imageA->offsetY) + surfaceA.height;
    if (imageB) {
        w = std::max<int64_t>(w, int64_t(imageB->offsetX) + imageB->surface.width);
        h = std::max<int64_t>(h, int64_t(imageB->offsetY) + imageB->surface.height);
    }
    if (w <= 0 || h <= 0 || w * h > MAX_CANVAS_PIXELS) {
        logPrintf("3000 .gfxmgr: Frame %08x of group %s has no room on a canvas of %lld x %lld pixels.\n", id, name, (long long)w, (long long)h);
        lastFrameWidth = lastFrameHeight = 0;
        return nullptr;
    }
    // The canvas starts zeroed. A is drawn first and B over it, so B wins where they overlap. The
    // composed frame keeps no picture reference, and its offsets stay 0.
    auto* canvas = static_cast<uint16_t*>(trackedAllocateArray(size_t(w * h), 2, "GfxMgr::GfxGroup::loadGfx", __FILE__, __LINE__));
    std::memset(canvas, 0, size_t(w * h) * 2);
    mergeGfx(canvas, int32_t(w), int32_t(h), static_cast<const uint16_t*>(surfaceA.pixels), surfaceA.width, surfaceA.height, imageA->offsetX, imageA->offsetY);
    if (imageB)
        mergeGfx(canvas, int32_t(w), int32_t(h), static_cast<const uint16_t*>(imageB->surface.pixels), imageB->surface.width, imageB->surface.height, imageB->offsetX, imageB->offsetY);
    lastFrameWidth = int32_t(w);
    lastFrameHeight = int32_t(h);
    Gfx* frame = nullptr;
    // The canvas is not yet owned by any frame, so it is freed here if the allocation throws.
    try {
        frame = new (TRACKED("GfxMgr::Gfx")) Gfx;
    } catch (...) {
        _deallocate(canvas);
        throw;
    }
    frame->pixels = canvas;
    frame->id = id;
    frame->manager = owner;
    frame->group = this;
    frame->width = int32_t(w);
    frame->height = int32_t(h);
    frame->pixelFormat = GFX_COMPOSED_PIXEL_FORMAT;
    frames[id] = frame;
    return frame;
}

void GfxMgr::GfxGroup::mergeGfx(uint16_t* canvas, int32_t canvasWidth, int32_t canvasHeight, const uint16_t* source,
                                int32_t sourceWidth, int32_t sourceHeight, int32_t offsetX, int32_t offsetY)
{
    if (!canvas || !source)
        return;
    // Clipped to the canvas on every side: a negative offset loses the
    // columns and rows before the canvas instead of writing in front of it.
    const int64_t x0 = std::max<int64_t>(0, offsetX);
    // For example, offset -3, source width 10 and canvas width 8 give x0=0 and x1=7, so source
    // columns 3-9 land in canvas columns 0-6. Rows clip the same way, and an empty row range skips
    // the loop.
    const int64_t y0 = std::max<int64_t>(0, offsetY);
    const int64_t x1 = std::min<int64_t>(canvasWidth, int64_t(offsetX) + sourceWidth);
    const int64_t y1 = std::min<int64_t>(canvasHeight, int64_t(offsetY) + sourceHeight);
    if (x0 >= x1)
        return;
    for (int64_t y = y0; y < y1; ++y)
        std::memcpy(canvas + y * canvasWidth + x0, source + (y - offsetY) * sourceWidth + (x0 - offsetX), size_t(x1 - x0) * 2);
}

GfxMgr::Gfx* GfxMgr::GfxGroup::getGfx(uint32_t id)
{
    TraceScope scope("GfxMgr::GfxGroup::getGfx");
    Gfx* frame = nullptr;
    auto found = frames.find(id);
    if (found != frames.end()) {
        frame = found->second;
        // A cached frame is leaving the released list because it is in use again. Its use count is
        // left to the caller.
        owner->takeOutOfReleased(frame);
    } else {
        frame = loadGfx(id);
    }
    // Stale released frames are deleted here, on each lookup through a group.
    owner->sweepReleased();
    return frame;
}

// Ticks default to the platform's tick count and can be replaced for the sweep.
GfxMgr::GfxMgr(DataCache* cache) : tickSource(platform::tickCount), dataCache(cache) {}

GfxMgr::~GfxMgr() { clear(); }

uint32_t GfxMgr::addGroupFromCache(const char* name, uint32_t index)
{
    TraceScope scope("GfxMgr::addGroupFromCache");
    // Only the low 10 bits are used. For example, index 0x00C00005 gives slot 5, which getGroup
    // reaches through ids whose bits 22-31 are 5.
    const uint32_t slot = index & (GFX_GROUP_SLOTS - 1);
    GfxGroup* group = new (TRACKED("GfxMgr::addGroupFromCache GfxGroup")) GfxGroup(this, name);
    try {
        // The entries are read in this order: the frame table (or the default frame when it is
        // absent), the paths, then the animations with their check and default frame. If anything
        // throws, the new group is deleted before it is stored.
        if (ArchiveEntry* entry = openGroupEntry(dataCache, BMAP_TAG, group->name)) {
            EntryCloser closer{entry};
            group->readBitmap(entry);
        } else {
            group->installDefaultFrame();
        }
        if (ArchiveEntry* entry = openGroupEntry(dataCache, PATH_TAG, group->name)) {
            EntryCloser closer{entry};
            group->readPaths(entry);
        }
        if (ArchiveEntry* entry = openGroupEntry(dataCache, ANIM_TAG, group->name)) {
            EntryCloser closer{entry};
            group->readAnimations(entry);
            group->validateAnimations();
            group->findDefaultFrame();
        }
    } catch (...) {
        delete group;
        throw;
    }
    if (groups.size() <= slot)
        groups.resize(slot + 1, nullptr);
    // The old group at the slot is deleted only after the new one is fully read. Its frames leave
    // the released list as it goes.
    delete groups[slot];
    groups[slot] = group;
    return slot;
}

GfxMgr::GfxGroup* GfxMgr::getGroup(uint32_t graphicsId) const
{
    const uint32_t slot = graphicsId >> GFX_GROUP_SHIFT;
    return slot < groups.size() ? groups[slot] : nullptr;
}

GfxMgr::Gfx* GfxMgr::getGfx(uint32_t id)
{
    if (id == 0)
        return nullptr;
    GfxGroup* group = getGroup(id);
    return group ? group->getGfx(id) : nullptr;
}

void GfxMgr::releaseGfx(Gfx* frame)
{
    // Returns while the count stays above zero after the decrement. A count of one or less lists
    // the frame with count 0.
    if (!frame || --frame->useCount > 0)
        return;
    frame->useCount = 0;
    frame->releaseTime = tickSource();
    // A frame already in the list is moved to the front, so the list stays ordered by release time
    // with the oldest at the back.
    if (frame->inList)
        releasedFrames.erase(frame->listPosition);
    releasedFrames.push_front(frame);
    frame->listPosition = releasedFrames.begin();
    frame->inList = true;
}

void GfxMgr::takeOutOfReleased(Gfx* frame)
{
    if (!frame->inList)
        return;
    releasedFrames.erase(frame->listPosition);
    frame->inList = false;
}

void GfxMgr::sweepReleased()
{
    // For example, with now=10000 a frame released at 4000 is 6000 ms old and is deleted. With
    // now=0x100 and a release at 0xFFFFFF00, the age is 512 and the frame is kept. The loop stops
    // at the first frame young enough to keep.
    const uint32_t now = tickSource();
    // Compared as an age, so that the tick counter wrapping does not keep frames for ever.
    while (!releasedFrames.empty() && now - releasedFrames.back()->releaseTime > GFX_RELEASED_FRAME_MS) {
        Gfx* stale = releasedFrames.back();
        takeOutOfReleased(stale);
        // The frame is removed from its group's map before deletion, so the group cannot hand it
        // out again.
        stale->group->frames.erase(stale->id);
        delete stale;
    }
}

void GfxMgr::clear()
{
    TraceScope scope("GfxMgr::clear");
    // The arena goes first, and the groups whose animation pointers point into it are deleted
    // right after.
    releaseReadOnlyArena();
    while (!groups.empty()) {
        delete groups.back();
        groups.pop_back();
    }
    groups.shrink_to_fit();
}
