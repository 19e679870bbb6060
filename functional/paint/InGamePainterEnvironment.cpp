/*
 * Paints the game through one global environment that works on either of two paths. On a hardware
 * driver, it fills video memory with fixed-size texture tiles and uses them as a round-robin cache
 * keyed by ImageKey. Each picture is cut into tiles, and a tile that misses the cache is copied
 * through a rotating staging surface into a claimed slot. The software path allocates a 16-bit
 * buffer the size of the display, which update copies to the screen. init always releases the
 * previous binding first. setStates compares each request against the driver's cached render-state
 * fields, so a device call is made only when a state changes.
 */
#include "functional/paint/InGamePainterEnvironment.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/Vertex.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "platform/VirtualMemory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

// Set by the constructor and cleared by the destructor, so it names at most one live environment.
InGamePainterEnvironment* thePainterEnvironment = nullptr;

namespace {

// Replaced as a whole by setPainterEnvironmentHooks; each hook is checked for null before it is
// called.
PainterEnvironmentHooks painterHooks;

// The software path's one pseudo-texture; lives to the end of the program.
ImageSurface& softwareImage()
{
    static ImageSurface surface;
    return surface;
}

} // namespace

void setPainterEnvironmentHooks(const PainterEnvironmentHooks& hooks) { painterHooks = hooks; }

// Never fails, and hands out the description that loadImage stored last.
bool ImageSurface::lock(SurfaceDesc* out)
{
    *out = desc;
    return true;
}

// A second environment is treated as an internal error: the program shows a message box and exits.
InGamePainterEnvironment::InGamePainterEnvironment()
{
    if (thePainterEnvironment) {
        logPrintf("5000 Duplicate painter environment...\n");
        platform::showMessageBox(nullptr, "An internal error has occurred.", "Internal Error",
                                 platform::MessageBoxIcon::None, platform::MessageBoxButtons::Ok);
        std::exit(1);
    }
    thePainterEnvironment = this;
}

InGamePainterEnvironment::~InGamePainterEnvironment()
{
    // init with no driver releases every texture, staging surface and the software buffer.
    init(nullptr);
    thePainterEnvironment = nullptr;
}

// Must come before init on the software path, since bindDriver refuses a size of zero or less. It
// also bounds every later clip.
void InGamePainterEnvironment::setDisplaySize(int32_t width, int32_t height)
{
    displayWidth = width;
    displayHeight = height;
}

// Resets every cache and cursor so that a following bind starts from empty slots and staging index
// 0.
void InGamePainterEnvironment::release()
{
    TraceScope scope("InGamePainterEnvironment::init [shutdown]");
    for (RenderSurface* texture : textures)
        delete texture;
    textures.clear();
    slotKeys.clear();
    slotContent_.clear();
    keyMap.clear();
    for (RenderSurface*& surface : staging) {
        delete surface;
        surface = nullptr;
    }
    nextStaging = 0;
    nextSlot = 0;
    if (bufferPixels) {
        platform::freeZeroedBlock(bufferPixels, bufferBytes_);
        bufferPixels = nullptr;
        bufferBytes_ = 0;
    }
    viewportSet = false;
}

bool InGamePainterEnvironment::createHardWare()
{
    TraceScope scope("InGamePainterEnvironment::createHardWare");
    logPrintf("  o Init: Driver is accelerated.\n");
    logPrintf("  o Init: Allocating VMEM texture cache.\n");
    uint32_t start = platform::tickCount();
    {
        TraceScope surfaces("InGamePainterEnvironment::createHardWare surface ");
        // Allocates tiles until the driver refuses, so the cache takes all the texture memory it
        // can get. Each slot starts unused, with key 0, and with a full-tile content rectangle.
        while (RenderSurface* texture = driver->createSurface(TEXTURE_TILE_SIZE, TEXTURE_TILE_SIZE, SURFACE_TEXTURE)) {
            textures.push_back(texture);
            slotKeys.push_back(0);
            slotContent_.push_back(Rect{0, 0, TEXTURE_TILE_SIZE, TEXTURE_TILE_SIZE});
        }
    }
    logPrintf("  o Init: Hardware Surface took %d ms\n", int(platform::tickCount() - start));
    // Sets agpForcedOff and returns false, so the caller can retry with AGP off. The tiles already
    // made stay in the vectors until the next release frees them.
    if (agpSettingInUse && textures.size() < MIN_TEXTURES_WITH_AGP) {
        logPrintf("  o Init: Restarting with AGP forced off.\n");
        agpForcedOff = true;
        return false;
    }
    if (textures.size() < MIN_TEXTURES)
        return false;
    logPrintf("  o Init: Allocated %d video memory textures as cache.\n", int(textures.size()));
    // The staging surfaces are not checked here; loadImage returns null if the one it rotates to
    // is missing.
    for (RenderSurface*& surface : staging)
        surface = driver->createSurface(TEXTURE_TILE_SIZE, TEXTURE_TILE_SIZE, SURFACE_STAGING);
    nextSlot = 0;
    logPrintf("  o Init: Completed.\n");
    return true;
}

bool InGamePainterEnvironment::bindDriver()
{
    TraceScope scope("InGamePainterEnvironment::init [init]");
    logPrintf("Initializing InGamePainterEnvironment to driver at %08x.\n",
              unsigned(reinterpret_cast<uintptr_t>(driver)));
    accelerated = driver->isAccelerated();
    if (accelerated)
        return createHardWare();
    logPrintf("  o Init: Driver is non-accelerated.\n");
    logPrintf("  o Init: Setting up drawing surface.\n");
    if (displayWidth <= 0 || displayHeight <= 0)
        return false;
    // Two bytes per pixel: a 640 by 480 display needs 614400 bytes with a pitch of 1280.
    bufferBytes_ = size_t(displayWidth) * size_t(displayHeight) * 2;
    bufferPixels = static_cast<uint16_t*>(platform::allocateZeroedBlock(bufferBytes_));
    if (!bufferPixels) {
        // Callers expect a whole buffer after a software binding.
        logPrintf("  o Init: No memory for the drawing surface.\n");
        bufferBytes_ = 0;
        return false;
    }
    bufferWidth = displayWidth;
    bufferHeight = displayHeight;
    bufferPitch = displayWidth * 2;
    logPrintf("  o Init: Completed.\n");
    return true;
}

bool InGamePainterEnvironment::init(Renderdriver* newDriver)
{
    TraceScope scope("InGamePainterEnvironment::init");
    // Releasing first means that rebinding, or passing null, never leaks the old textures or
    // buffer.
    release();
    driver = newDriver;
    if (!driver) {
        // With no driver, the environment is left unbound and not accelerated; this counts as
        // success.
        accelerated = false;
        return true;
    }
    if (!bindDriver())
        return false;
    // Presents four frames, each with the logo hook and the cursor if it is shown, before init
    // returns.
    for (int i = 0; i < 4; ++i) {
        if (painterHooks.drawLogoScreen)
            painterHooks.drawLogoScreen(*this);
        if (driver->cursorShown && driver->cursorSurface)
            driver->showCursor(true);
        driver->performSwap();
    }
    return true;
}

RenderSurface* InGamePainterEnvironment::findTexture(ImageKey key)
{
    auto found = keyMap.find(key);
    return found == keyMap.end() ? nullptr : textures[found->second];
}

// Slots are reused in strict rotation, whether or not they are in use. The key the slot held loses
// its mapping, and key 0 marks a free slot. With three textures, the claims go to slots 0, 1, 2, 0
// and so on.
RenderSurface* InGamePainterEnvironment::claimTextureSlot(ImageKey key)
{
    if (textures.empty())
        return nullptr;
    uint32_t slot = nextSlot;
    if (slotKeys[slot] != 0)
        keyMap.erase(slotKeys[slot]);
    slotKeys[slot] = key;
    keyMap[key] = slot;
    nextSlot = uint32_t((slot + 1) % textures.size());
    return textures[slot];
}

RenderSurface* InGamePainterEnvironment::nextStagingSurface()
{
    // Cycles through the staging surfaces, so consecutive uploads do not reuse the same one.
    RenderSurface* surface = staging[nextStaging % STAGING_SURFACES];
    nextStaging = (nextStaging + 1) % STAGING_SURFACES;
    return surface;
}

RenderSurface* InGamePainterEnvironment::loadImage(ImageKey key, const SurfaceDesc& image)
{
    TraceScope scope("InGamePainterEnvironment::loadImage");
    ImageSurface& software = softwareImage();
    // The software path stores the description in the single shared surface, so a pointer from an
    // earlier call now describes the new image.
    if (!accelerated) {
        software.desc = image;
        return &software;
    }
    const auto foundSlot = keyMap.find(key);
    RenderSurface* found = foundSlot == keyMap.end() ? nullptr : textures[foundSlot->second];
    if (found)
        loadedSlot_ = foundSlot->second;
    // While a water refresh is pending, even a cached water tile is uploaded again, unless its
    // pixels match the last water that was uploaded.
    if (key == makeImageKey(IMAGE_KIND_WATER, 0) && painterHooks.waterRefreshPending &&
        painterHooks.waterRefreshPending()) {
        if (painterHooks.refreshWater)
            painterHooks.refreshWater();
        // The water keeps its texture: a new one each frame would cost the
        // device a new texture, and a picture that did not change no upload.
        if (found && sameAsWaterShown(image))
            return found;
    } else if (found) {
        return found;
    }
    if (textures.empty())
        return nullptr;
    RenderSurface* stagingSurface = nextStagingSurface();
    SurfaceDesc target;
    if (!stagingSurface || !stagingSurface->lock(&target))
        return nullptr;
    // Copies at most one tile and no more than the staging surface holds. A missing picture or one
    // not at 16 bits copies nothing.
    int32_t columns = std::min(std::min(image.width, TEXTURE_TILE_SIZE), target.width);
    int32_t rows = std::min(std::min(image.height, TEXTURE_TILE_SIZE), target.height);
    if (!image.pixels || image.bitsPerPixel != 16 || target.bitsPerPixel != 16) {
        columns = 0;
        rows = 0;
    }
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    auto* out = static_cast<uint8_t*>(target.pixels);
    auto* in = static_cast<const uint8_t*>(image.pixels);
    int32_t contentLeft = columns, contentRight = 0, contentTop = rows, contentBottom = 0;
    // Each row is copied, and the rest of its width is zeroed. The row is scanned from both ends
    // for pixels whose top four bits are nonzero. A row whose marked pixels lie at columns 5 to 9
    // gives first 5 and last 10, which widens the content box.
    for (int32_t row = 0; row < rows; ++row) {
        auto* line = reinterpret_cast<uint16_t*>(out + intptr_t(row) * target.pitch);
        std::memcpy(line, in + intptr_t(row) * image.pitch, size_t(columns) * 2);
        std::memset(line + columns, 0, size_t(target.width - columns) * 2);
        int32_t first = 0, last = columns;
        while (first < columns && !(line[first] & 0xF000))
            ++first;
        while (last > first && !(line[last - 1] & 0xF000))
            --last;
        if (first < last) {
            contentLeft = std::min(contentLeft, first);
            contentRight = std::max(contentRight, last);
            contentTop = std::min(contentTop, row);
            contentBottom = row + 1;
        }
    }
    // Only when a row is left: a full tile has no row below it.
    if (rows < target.height)
        std::memset(out + intptr_t(rows) * target.pitch, 0, size_t(target.width) * 2);
    stagingSurface->unlock();
    // This records the slot before claimTextureSlot advances nextSlot, because that is the slot
    // the claim will use. drawSprite reads slotContent_ at this index right after the load.
    if (!found)
        loadedSlot_ = nextSlot;
    RenderSurface* texture = found ? found : claimTextureSlot(key);
    // A tile with no marked pixel stores an empty box, which makes a trimmed sprite skip the
    // piece.
    slotContent_[loadedSlot_] = contentLeft < contentRight
                                    ? Rect{contentLeft, contentTop, contentRight - contentLeft, contentBottom - contentTop}
                                    : Rect{0, 0, 0, 0};
    driver->copySurface(texture, stagingSurface);
    if (key == makeImageKey(IMAGE_KIND_WATER, 0))
        rememberWaterShown(image);
    return texture;
}

bool InGamePainterEnvironment::sameAsWaterShown(const SurfaceDesc& image) const
{
    // A size that differs from the stored copy, or an unusable description, always counts as
    // changed.
    if (!image.pixels || image.bitsPerPixel != 16 || image.width <= 0 || image.height <= 0 ||
        size_t(image.width) * size_t(image.height) != waterShown_.size())
        return false;
    const auto* in = static_cast<const uint8_t*>(image.pixels);
    for (int32_t row = 0; row < image.height; ++row)
        if (std::memcmp(&waterShown_[size_t(row) * size_t(image.width)], in + intptr_t(row) * image.pitch,
                        size_t(image.width) * 2) != 0)
            return false;
    return true;
}

void InGamePainterEnvironment::rememberWaterShown(const SurfaceDesc& image)
{
    waterShown_.clear();
    if (!image.pixels || image.bitsPerPixel != 16 || image.width <= 0 || image.height <= 0)
        return;
    // Stores the rows packed, without the source pitch padding, so the stored copy holds width
    // times height values.
    waterShown_.resize(size_t(image.width) * size_t(image.height));
    const auto* in = static_cast<const uint8_t*>(image.pixels);
    for (int32_t row = 0; row < image.height; ++row)
        std::memcpy(&waterShown_[size_t(row) * size_t(image.width)], in + intptr_t(row) * image.pitch,
                    size_t(image.width) * 2);
}

void InGamePainterEnvironment::update()
{
    TraceScope scope("InGamePainterEnvironment::update");
    // Only the software path copies its buffer, and always the whole buffer; the frame hook runs
    // on both paths.
    if (driver && !accelerated && bufferPixels)
        driver->copyToScreen(bufferPixels, bufferPitch, Rect{0, 0, bufferWidth, bufferHeight});
    if (painterHooks.advanceCurrentFrame)
        painterHooks.advanceCurrentFrame();
}

void InGamePainterEnvironment::setClip(const Rect& r, uint32_t flags)
{
    setClipAt(Point<int32_t>{r.x, r.y}, r, flags);
}

void InGamePainterEnvironment::setClipAt(Point<int32_t> at, const Rect& r, uint32_t flags)
{
    // The clip is always cut to the display, and origin offsets every later fill and image.
    clip = intersectRects(r, Rect{0, 0, displayWidth, displayHeight});
    origin = at;
    if (!accelerated)
        return;
    // The viewport is set only on request. It is restored to the whole display only if an earlier
    // call had set it.
    if (flags & CLIP_VIEWPORT) {
        driver->setViewport(clip);
        viewportSet = true;
    } else if (viewportSet) {
        driver->setViewport(Rect{0, 0, displayWidth, displayHeight});
        viewportSet = false;
    }
    if (flags & CLIP_BILINEAR) {
        driver->setBilinearFilter(true);
    } else {
        driver->setFilterHint(false);
        driver->setBilinearFilter(false);
    }
}

// A negative alphaOp leaves the alpha operation unchanged. sourceLast moves the source blend
// change after the others.
void InGamePainterEnvironment::setStates(bool sourceBlend, bool destBlend, int32_t colourOp, int32_t alphaOp,
                                         bool sourceLast)
{
    Renderdriver& d = *driver;
    auto source = [&] {
        if (d.sourceAlphaBlend != sourceBlend) {
            d.sourceAlphaBlend = sourceBlend;
            d.setSourceAlphaBlend(sourceBlend);
        }
    };
    if (!sourceLast)
        source();
    if (d.destAlphaBlend != destBlend) {
        d.destAlphaBlend = destBlend;
        d.setDestAlphaBlend(destBlend);
    }
    if (d.colorOperation != colourOp) {
        d.colorOperation = colourOp;
        d.setColorOperation(colourOp);
    }
    if (alphaOp >= 0 && d.alphaOperation != alphaOp) {
        d.alphaOperation = alphaOp;
        d.setAlphaOperation(alphaOp);
    }
    if (sourceLast)
        source();
}

int32_t InGamePainterEnvironment::fillRect(const FloatRect& r, uint16_t colour)
{
    if (!accelerated)
        return 0;
    setStates(false, true, 0, 0, false);
    // Takes an ARGB4444 colour. The corners are given in the order top-left, top-right,
    // bottom-left, bottom-right, and their positions are offset by origin.
    uint32_t c = argb4444ToArgb8888(colour);
    float left = float(origin.x) + r.x;
    float top = float(origin.y) + r.y;
    ColouredVertex v[4] = {{left, top, 0, 1, c},
                           {left + r.width, top, 0, 1, c},
                           {left, top + r.height, 0, 1, c},
                           {left + r.width, top + r.height, 0, 1, c}};
    return driver->drawPrimitive(VERTEX_FORMAT_COLOURED, v, 4, nullptr);
}

// Draws four strips one pixel wide. A 10 by 4 frame at (0, 0) draws (0,0,10,1), (0,0,1,4),
// (9,0,1,4) and (0,3,10,1), and only the last strip's status is returned.
int32_t InGamePainterEnvironment::drawFrame(const FloatRect& r, uint16_t colour)
{
    if (!accelerated)
        return 0;
    fillRect(FloatRect{r.x, r.y, r.width, 1}, colour);
    fillRect(FloatRect{r.x, r.y, 1, r.height}, colour);
    fillRect(FloatRect{r.x + r.width - 1, r.y, 1, r.height}, colour);
    return fillRect(FloatRect{r.x, r.y + r.height - 1, r.width, 1}, colour);
}

int32_t InGamePainterEnvironment::drawImage(const FloatRect& destination, uint16_t kind, uint32_t id,
                                            const SurfaceDesc& picture, const Rect& source, uint32_t colour)
{
    if (!accelerated)
        return 0;
    uint16_t c16 = uint16_t(colour);
    // Source blending is turned on only when the colour's top nibble is below 15, that is, when
    // the tint is not opaque. The states change even when the size checks below then draw nothing.
    setStates((c16 >> 12) < 15, true, 2, 2, true);
    uint32_t c = argb4444ToArgb8888(c16);
    if (picture.width < 1 || picture.height < 1 || source.width <= 0 || source.height <= 0)
        return 0;
    // These factors scale from source pixels to destination pixels: a source 100 wide drawn 200
    // wide gives sx = 2.
    float sx = destination.width / float(source.width);
    float sy = destination.height / float(source.height);
    float baseX = float(origin.x) - 0.5f + destination.x;
    float baseY = float(origin.y) - 0.5f + destination.y;
    int32_t status = 0;
    // Walks the picture in tiles: a 300 by 200 picture gives columns 0, 128 and 256 and rows 0 and
    // 128, which is six tiles. Tiles outside source, or whose quads miss the clip, are skipped
    // before any upload.
    for (int32_t ty = 0; ty < picture.height; ty += TEXTURE_TILE_SIZE) {
        for (int32_t tx = 0; tx < picture.width; tx += TEXTURE_TILE_SIZE) {
            Rect i = intersectRects(Rect{tx, ty, TEXTURE_TILE_SIZE, TEXTURE_TILE_SIZE}, source);
            if (i.width <= 0 || i.height <= 0)
                continue;
            float left = baseX + float(i.x - source.x) * sx;
            float right = baseX + float(i.x + i.width - source.x) * sx;
            float top = baseY + float(i.y - source.y) * sy;
            float bottom = baseY + float(i.y + i.height - source.y) * sy;
            if (!(float(clip.x + clip.width) > left && float(clip.y + clip.height) > top && float(clip.x) < right &&
                  float(clip.y) < bottom))
                continue;
            // The tile starts at its top-left corner and reaches to the picture's edge; loadImage
            // cuts it to one tile. Its key includes the tile's row and column, so each tile is
            // cached separately.
            SurfaceDesc tile = picture;
            tile.pixels = static_cast<uint8_t*>(picture.pixels) + intptr_t(ty) * picture.pitch + intptr_t(tx) * 2;
            tile.width = picture.width - tx;
            tile.height = picture.height - ty;
            RenderSurface* texture =
                loadImage(makeImageKey(kind, id, uint32_t(ty / TEXTURE_TILE_SIZE), uint32_t(tx / TEXTURE_TILE_SIZE)), tile);
            if (!texture)
                continue;
            float uLeft = float(i.x - tx) / 128.0f;
            float uRight = float(i.x + i.width - tx) / 128.0f;
            float vTop = float(i.y - ty) / 128.0f;
            float vBottom = float(i.y + i.height - ty) / 128.0f;
            TexturedVertex v[4] = {{left, top, 0, 1, c, uLeft, vTop},
                                   {right, top, 0, 1, c, uRight, vTop},
                                   {left, bottom, 0, 1, c, uLeft, vBottom},
                                   {right, bottom, 0, 1, c, uRight, vBottom}};
            status = driver->drawPrimitive(VERTEX_FORMAT_TEXTURED, v, 4, texture);
        }
    }
    return status;
}

int32_t InGamePainterEnvironment::drawPrimitive(uint32_t format, const void* vertices, int32_t count,
                                                RenderSurface* texture)
{
    return driver ? driver->drawPrimitive(format, vertices, count, texture) : 0;
}

bool InGamePainterEnvironment::discardImages(ImageKey first, ImageKey last)
{
    if (!accelerated)
        return false;
    if (first > last)
        return true;
    // The range is inclusive of both keys. Freed slots get key 0, but their textures stay
    // allocated for later claims.
    auto begin = keyMap.lower_bound(first);
    auto end = keyMap.upper_bound(last);
    for (auto it = begin; it != end; ++it)
        slotKeys[it->second] = 0;
    keyMap.erase(begin, end);
    return true;
}

void InGamePainterEnvironment::useTerrainState()
{
    if (!driver)
        return;
    driver->setTextureWrap(true);
    // An alpha operation of -1 keeps whatever alpha operation the previous draw set.
    setStates(false, false, 2, -1, false);
}

void InGamePainterEnvironment::useObjectState()
{
    if (!driver)
        return;
    driver->setTextureWrap(false);
    setStates(false, true, 2, 1, false);
}

void InGamePainterEnvironment::useBlendState()
{
    if (!driver)
        return;
    driver->setTextureWrap(true);
    setStates(true, true, 2, 0, false);
}

void InGamePainterEnvironment::useWaterState()
{
    if (!driver)
        return;
    driver->setTextureWrap(true);
    setStates(false, true, 2, 1, false);
}

int32_t InGamePainterEnvironment::drawSprite(const FloatRect& screen, uint32_t imageId, const uint16_t* pixels,
                                             int32_t pitch, const Rect& source, uint32_t mode, int32_t imageWidth,
                                             int32_t imageHeight)
{
    // Draws only when accelerated and given pixels. The pixels are 16-bit with their own pitch,
    // and each tile piece is cached under the sprite's id, row and column.
    if (!pixels || !accelerated || !driver)
        return 0;
    struct ModeStates {
        bool sourceBlend;
        int32_t colourOp;
        int32_t alphaOp;
    };
    static constexpr ModeStates modes[4] = {{false, 2, 1}, {true, 1, 2}, {true, 2, 2}, {false, 2, 1}};
    // The low two bits of mode pick both the state row and the tint.
    const ModeStates& m = modes[mode & 3];
    if (!driver->destAlphaBlend) {
        driver->destAlphaBlend = true;
        driver->setDestAlphaBlend(true);
    }
    setStates(m.sourceBlend, true, m.colourOp, m.alphaOp, false);
    uint32_t colour = 0;
    switch (mode & 3) {
    case SPRITE_NORMAL: colour = (mode & SPRITE_PULSE) ? spritePulse : spriteLight; break;
    case SPRITE_GHOST: colour = 0x80FFFFFF; break;
    // Masking each byte before the shift halves every channel without a bit spilling into the
    // next, so 0xFFFF8080 becomes 0x7C7C4040.
    case SPRITE_GHOST_BLOCKED: colour = (0xFFFF8080 & 0xF8F8F8F8) >> 1; break;
    default: colour = 0xFF80FF80; break;
    }
    // Depth falls as the sprite's bottom edge moves down: a bottom at 1024 gives z = 0.4.
    const float z = 0.9f - (screen.y + screen.height) / 2048.0f;
    driver->setTextureWrap(false);
    if (source.width <= 0 || source.height <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return 0;
    const float sx = screen.width / float(source.width);
    const float sy = screen.height / float(source.height);
    // Cut quads sample the same texel positions only where every corner stays
    // on the pixel grid; between zoom levels or off it, rounding moves a few.
    const bool trim = trimSpriteEdges && sx == 1.0f && sy == 1.0f && screen.x == std::floor(screen.x) &&
                      screen.y == std::floor(screen.y);
    int32_t status = 0;
    // Pieces follow the tile grid, and the last piece in each direction is smaller: an image 300
    // wide gives piece widths of 128, 128 and 44.
    for (int32_t r = 0; TEXTURE_TILE_SIZE * r < imageHeight; ++r) {
        for (int32_t c = 0; TEXTURE_TILE_SIZE * c < imageWidth; ++c) {
            const Rect piece{TEXTURE_TILE_SIZE * c, TEXTURE_TILE_SIZE * r,
                             std::min(TEXTURE_TILE_SIZE, imageWidth - TEXTURE_TILE_SIZE * c),
                             std::min(TEXTURE_TILE_SIZE, imageHeight - TEXTURE_TILE_SIZE * r)};
            const Rect shown = intersectRects(piece, source);
            if (shown.width <= 0 || shown.height <= 0)
                continue;
            if (!(float(clip.x + clip.width) > float(shown.x - source.x) * sx + screen.x &&
                  float(clip.y + clip.height) > float(shown.y - source.y) * sy + screen.y &&
                  float(clip.x) < float(shown.x + shown.width - source.x) * sx + screen.x &&
                  float(clip.y) < float(shown.y + shown.height - source.y) * sy + screen.y))
                continue;
            // The piece has its own size but keeps the whole image's pitch, so its rows step
            // through the full image.
            SurfaceDesc tile = makeArgb4444Desc(piece.width, piece.height, nullptr);
            tile.pitch = pitch;
            tile.pixels = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(pixels)) + intptr_t(piece.y) * pitch +
                          intptr_t(piece.x) * 2;
            RenderSurface* texture = loadImage(makeImageKey(IMAGE_KIND_SPRITE_PIECE, imageId, uint32_t(r), uint32_t(c)), tile);
            if (!texture)
                continue;
            // A pixel's sample reads the texels within one of its centre, so one
            // texel around the content keeps every pixel that can pass the alpha test.
            const Rect content = trim ? slotContent_[loadedSlot_] : Rect{0, 0, piece.width, piece.height};
            if (content.width <= 0 || content.height <= 0)
                continue;
            // Grows the content box by one texel on each side. For example, content (10, 20, 30,
            // 40) in the piece at (128, 0) becomes (137, 19, 32, 42) before it is cut to the shown
            // part.
            const Rect i = intersectRects(shown, Rect{piece.x + content.x - 1, piece.y + content.y - 1,
                                                      content.width + 2, content.height + 2});
            if (i.width <= 0 || i.height <= 0)
                continue;
            const float left = float(i.x - source.x) * sx + screen.x;
            const float top = float(i.y - source.y) * sy + screen.y;
            const float right = float(i.x + i.width - source.x) * sx + screen.x;
            const float bottom = float(i.y + i.height - source.y) * sy + screen.y;
            const float u0 = float(i.x - piece.x) / 128.0f;
            const float u1 = float(i.x + i.width - piece.x) / 128.0f;
            const float v0 = float(i.y - piece.y) / 128.0f;
            const float v1 = float(i.y + i.height - piece.y) / 128.0f;
            TexturedVertex v[4] = {{left, top, z, 1, colour, u0, v0},
                                   {right, top, z, 1, colour, u1, v0},
                                   {left, bottom, z, 1, colour, u0, v1},
                                   {right, bottom, z, 1, colour, u1, v1}};
            status = driver->drawPrimitive(VERTEX_FORMAT_TEXTURED, v, 4, texture);
        }
    }
    return status;
}
