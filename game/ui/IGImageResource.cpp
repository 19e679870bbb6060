#include "game/ui/IGImageResource.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/render/DataCache.h"
#include "functional/paint/InGamePainterEnvironment.h"

#include <cstring>

namespace {

uint32_t nextResourceId = 0;

} // namespace

IGImageResourceBase::IGImageResourceBase() : id(nextResourceId++) {}

IGImageResourceBase::~IGImageResourceBase()
{
    if (InGamePainterEnvironment* device = thePainterEnvironment)
        invalidate(device);
}

void IGImageResourceBase::renew()
{
    id = nextResourceId++;
}

void IGImageResourceBase::invalidate(InGamePainterEnvironment* device)
{
    ImageKey first = makeImageKey(IMAGE_KIND_UI, id);
    device->discardImages(first, first + 0xFFFF);
}

IGImageResource::IGImageResource()
{
    std::memset(name, 0, sizeof name);
}

IGImageResource::~IGImageResource() = default;

bool IGImageResource::open(const char* fileName)
{
    return traced("IGImageResource::open", [&] {
        renew();
        if (!theDataCache().loadImage(fileName)) {
            logDataMissing(0, fileName);
            return false;
        }
        std::strncpy(name, fileName, 16);
        name[16] = '\0';
        return true;
    });
}

bool IGImageResource::getInfo(SurfaceDesc& out)
{
    ImageDataCacheNode* node = name[0] ? theDataCache().loadImage(name) : nullptr;
    if (!node) {
        out = SurfaceDesc{};
        return false;
    }
    out = node->surface;
    stampDataCacheNode(node);
    return true;
}

IGOwnerImageResource::IGOwnerImageResource() = default;

IGOwnerImageResource::~IGOwnerImageResource()
{
    _deallocate(pixels);
}

bool IGOwnerImageResource::open(int32_t w, int32_t h)
{
    return traced("IGOwnerImageResource::open", [&] {
        renew();
        _deallocate(pixels);
        pixels = nullptr;
        width = height = 0;
        if (w < 0 || h < 0 || w > MAX_OWNER_IMAGE_SIZE || h > MAX_OWNER_IMAGE_SIZE) {
            logPrintf("4000 .ui: Refused a picture of %d x %d pixels.\n", w, h);
            return true;
        }
        if (w > 0 && h > 0)
            pixels = static_cast<uint16_t*>(trackedAllocateArray(size_t(w) * size_t(h), 2,
                                                                  "IGOwnerImageResource::open unsigned short",
                                                                  __FILE__, __LINE__));
        width = w;
        height = h;
        return true;
    });
}

bool IGOwnerImageResource::getInfo(SurfaceDesc& out)
{
    out = SurfaceDesc{};
    out.width = width;
    out.height = height;
    out.pixels = pixels;
    out.pitch = width * 2;
    return true;
}
