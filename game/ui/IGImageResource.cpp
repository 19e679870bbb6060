/*
 * Each picture object carries a process-wide id, taken from a counter, that keys its textures in
 * the drawing context. Opening a picture takes a fresh id. `invalidate` discards the textures
 * stored under the current id. Pixels are described on demand by `getInfo`. There are three kinds.
 * One loads by name through the shared data cache. One reads an archive entry into a node it owns.
 * One owns a 16-bit pixel buffer that its owner fills.
 */
#include "game/ui/IGImageResource.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/render/DataCache.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "zk3archive/Archive.h"

#include <cstring>
#include <new>

namespace {

// Counter behind every picture id; each construction or `renew` takes the next value.
uint32_t nextResourceId = 0;

// A picture node's description, and the use stamp that keeps it in the cache.
bool describeNode(ImageDataCacheNode* node, SurfaceDesc& out)
{
    if (!node) {
        out = SurfaceDesc{};
        return false;
    }
    out = node->surface;
    // Stamping the node as used keeps the cache from evicting it while the picture is being drawn.
    stampDataCacheNode(node);
    return true;
}

} // namespace

IGImageResourceBase::IGImageResourceBase() : id(nextResourceId++) {}

IGImageResourceBase::~IGImageResourceBase()
{
    // Textures are discarded only while a painter environment exists; otherwise there is nothing
    // to forget.
    if (InGamePainterEnvironment* device = thePainterEnvironment)
        invalidate(device);
}

void IGImageResourceBase::renew()
{
    // The old textures stay under the old id; from now on lookups use the new key.
    id = nextResourceId++;
}

void IGImageResourceBase::invalidate(InGamePainterEnvironment* device)
{
    ImageKey first = makeImageKey(IMAGE_KIND_UI, id);
    // Discards the whole key range from this picture's first key through 0xFFFF above it, in one
    // call.
    device->discardImages(first, first + 0xFFFF);
}

IGImageResource::IGImageResource()
{
    std::memset(name, 0, sizeof name);
}

IGImageResource::~IGImageResource() = default;

bool IGImageResource::open(const char* fileName)
{
    TraceScope scope("IGImageResource::open");
    // The id changes even when loading fails below, so textures of the previous picture are never
    // matched again.
    renew();
    if (!theDataCache().loadImage(fileName)) {
        logDataMissing(0, fileName);
        return false;
    }
    // At most 16 characters are kept and the 17th byte terminates, so longer file names are cut.
    std::strncpy(name, fileName, 16);
    name[16] = '\0';
    return true;
}

bool IGImageResource::getInfo(SurfaceDesc& out)
{
    // The picture is looked up through the cache again on every call. An empty name answers an
    // all-zero description and false.
    return describeNode(name[0] ? theDataCache().loadImage(name) : nullptr, out);
}

IGArchiveImageResource::IGArchiveImageResource()
{
    std::memset(name, 0, sizeof name);
}

IGArchiveImageResource::~IGArchiveImageResource()
{
    if (node)
        node->release();
}

bool IGArchiveImageResource::open(Archive* archive, const char* fileName)
{
    TraceScope scope("IGArchiveImageResource::open");
    renew();
    // The previous node is released first, so a failed open leaves the object empty rather than
    // showing the old picture.
    if (node)
        node->release();
    node = nullptr;
    std::memset(name, 0, sizeof name);
    if (!archive || !fileName)
        return false;
    constexpr uint32_t imageTag = makeArchiveTag('i', 'm', 'a', 'g');
    uint8_t key[DATA_CACHE_KEY_SIZE];
    makeDataCacheKey(imageTag, fileName, key);
    // `name` takes the 16 key bytes after its first four. The archive is searched by it and it is
    // what gets logged.
    std::memcpy(name, key + 4, 16);
    ArchiveEntry* entry = nullptr;
    if (!archive->openEntry(imageTag, name, &entry) || !entry) {
        logDataMissing(0, name);
        return false;
    }
    void* memory = trackedAllocate(sizeof(ImageDataCacheNode), "ImageDataCacheNode", __FILE__, __LINE__);
    // The node is built in tracked memory and stored in `node` only when loading succeeds.
    auto* read = ::new (memory) ImageDataCacheNode(key);
    if (!loadNodeReleasingEntry(read, entry)) {
        logPrintf("3000 .ui: Damaged picture %s.\n", name);
        return false;
    }
    node = read;
    return true;
}

bool IGArchiveImageResource::getInfo(SurfaceDesc& out)
{
    return describeNode(node, out);
}

IGOwnerImageResource::IGOwnerImageResource() = default;

IGOwnerImageResource::~IGOwnerImageResource()
{
    _deallocate(pixels);
}

bool IGOwnerImageResource::open(int32_t w, int32_t h)
{
    TraceScope scope("IGOwnerImageResource::open");
    renew();
    // Any earlier buffer is freed and the size reset before the new size is checked.
    _deallocate(pixels);
    pixels = nullptr;
    width = height = 0;
    if (w < 0 || h < 0 || w > MAX_OWNER_IMAGE_SIZE || h > MAX_OWNER_IMAGE_SIZE) {
        logPrintf("4000 .ui: Refused a picture of %d x %d pixels.\n", w, h);
        // A refused size still answers true, leaving a 0 x 0 picture with no buffer.
        return true;
    }
    // A zero side allocates nothing but keeps the other side: 0 x 10 leaves pixels null, width 0
    // and height 10. The size_t product keeps 4096 x 4096 (16,777,216 two-byte entries) from
    // overflowing int.
    if (w > 0 && h > 0)
        pixels = static_cast<uint16_t*>(trackedAllocateArray(size_t(w) * size_t(h), 2,
                                                              "IGOwnerImageResource::open unsigned short",
                                                              __FILE__, __LINE__));
    width = w;
    height = h;
    return true;
}

bool IGOwnerImageResource::getInfo(SurfaceDesc& out)
{
    // Described as the ARGB4444 they are: the drawing context uploads only 16-bit pictures.
    out = makeArgb4444Desc(width, height, pixels);
    return true;
}
