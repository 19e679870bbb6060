/*
 * Implements the accelerated driver on platform::GraphicsDevice. createD3DDriver first tries a
 * hardware device, then a software one, whose success goes to the softwareModeFatal hook; the
 * Troubleshoot values set the texture limit and the switches. Surfaces are Texture objects: device
 * textures filled through lock and unlock or a staging copy, plus cursor, plain and staging pixel
 * buffers kept in memory. Every draw goes through beginDraw, which polls the cursor and binds the
 * texture; endScene drops that binding before screen locks, cursor work, viewport changes and
 * presents. performSwap presents, takes the cursor off the back buffer again and stamps the
 * frame-time ring the frame-rate functions read.
 */
#include "functional/render/D3DDriver.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/LittleEndian.h"
#include "functional/render/DirectDrawResults.h"
#include "functional/render/TextureFormats.h"
#include "functional/render/Vertex.h"
#include "platform/GraphicsDevice.h"
#include "platform/Time.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool agpSettingInUse = true;
bool agpForcedOff = false;
double frameTimes[FRAME_TIME_SLOTS] = {};
int32_t frameTimeCursor = 0;

namespace {

D3DDriverHooks driverHooks;

// Codes each Texture stores and getKind returns; only TYPE_TEXTURE owns a device texture and
// uploads on unlock.
constexpr int32_t TYPE_TEXTURE = 1;
constexpr int32_t TYPE_STAGING = 2;
constexpr int32_t TYPE_CURSOR = 3;
constexpr int32_t TYPE_PLAIN = 4;
constexpr uint16_t CURSOR_KEY = 0xF800 | 0x001F;  // magenta in the screen's format
// The cursor square is 64 pixels a side, centred on the cursor position, and cursorRects cuts it
// to the screen.
constexpr int32_t CURSOR_SIZE = 64;

// The driver's mode number is taken as the enum's value unchanged; callers pass only 0 to 2.
platform::StageOperation stageOperation(int32_t mode) { return platform::StageOperation(mode); }

// The three vertex layouts share position and colour; only the textured and
// line layouts carry texture coordinates, at different places.
const std::vector<platform::DeviceVertex>& deviceVertices(uint32_t format, const void* vertices, int32_t count)
{
    // Reused from draw to draw: a frame makes thousands of them.
    static std::vector<platform::DeviceVertex> list;
    // Resizing keeps the buffer's capacity, so only a draw larger than any before allocates; the
    // returned reference stays valid until the next call.
    list.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        platform::DeviceVertex& v = list[size_t(i)];
        if (format == VERTEX_FORMAT_TEXTURED) {
            // Textured vertices are copied byte for byte, so their layout must match the front of
            // DeviceVertex.
            std::memcpy(&v, static_cast<const TexturedVertex*>(vertices) + i, sizeof(TexturedVertex));
        } else if (format == VERTEX_FORMAT_LINE) {
            // Line vertices hold their fields in another layout and are copied field by field.
            const LineVertex& in = static_cast<const LineVertex*>(vertices)[i];
            v = platform::DeviceVertex{in.x, in.y, in.z, in.rhw, in.colour, in.u, in.v};
        } else {
            // Coloured vertices too are copied byte for byte into the front of the entry.
            std::memcpy(&v, static_cast<const ColouredVertex*>(vertices) + i, sizeof(ColouredVertex));
        }
    }
    return list;
}

} // namespace

void setD3DDriverHooks(const D3DDriverHooks& hooks) { driverHooks = hooks; }

TroubleshootSettings readTroubleshootSettings(TroubleshootReader reader)
{
    TroubleshootSettings s;
    // With a null reader every field keeps its default.
    if (reader) {
        uint32_t value = 0;
        // Each value replaces its default only when the reader answers true; for the switches any
        // nonzero number counts as on.
        if (reader("TextureLimit", &value))
            s.textureLimit = int32_t(value);
        if (reader("EnableAGP", &value))
            s.enableAGP = value != 0;
        if (reader("EnableLVM", &value))
            s.enableLVM = value != 0;
        if (reader("EnableMouseUpdate", &value))
            s.enableMouseUpdate = value != 0;
        if (reader("ForceSoftwareMode", &value))
            s.forceSoftwareMode = value != 0;
        if (reader("EnableViewports", &value))
            s.enableViewports = value != 0;
    }
    // Applied after the read, so a stored EnableAGP of 1 cannot turn AGP back on.
    if (agpForcedOff)
        s.enableAGP = false;
    // Updated on every call, also with a null reader.
    agpSettingInUse = s.enableAGP;
    return s;
}

uint32_t textureLimitFor(int32_t setting, bool software)
{
    // On the hardware device the setting is taken as unsigned: the default INT32_MIN becomes
    // 2,147,483,648, in effect no limit.
    if (!software)
        return uint32_t(setting);
    // Examples: 500 - 1000 wraps to 0xFFFFFE0C, which is -500 as int32, so 500 stays; 5000 gives
    // 4000 and the cap 1000; the default INT32_MIN gives 0x7FFFFC18, positive, so 1000.
    return int32_t(uint32_t(setting) - 1000u) < 0 ? uint32_t(setting) : 1000u;
}

// Textures (kinds 0 and 3) are ARGB4444, cursor and plain surfaces (kinds 1
// and 2) RGB565 like the screen. Kind 0 lives on the device; its pixels are
// only reachable between lock and unlock, which uploads them.
class D3DDriver::Texture : public TypedSurface {
public:
    // Only the kinds other than TYPE_TEXTURE keep a pixel buffer for their whole life; a device
    // texture has one only while locked.
    Texture(D3DDriver& driver, int32_t width, int32_t height, int32_t typeCode, uint32_t deviceTexture)
        : driver(driver), width(width), height(height), typeCode(typeCode), deviceTexture(deviceTexture)
    {
        if (typeCode != TYPE_TEXTURE)
            pixels.assign(size_t(width) * size_t(height), 0);
    }
    ~Texture() override
    {
        // A later surface created at this address must not be taken by beginDraw as already bound.
        if (driver.currentTexture_ == this)
            driver.currentTexture_ = nullptr;
        // Cursor, plain and staging surfaces are made with id 0 and own no device texture.
        if (deviceTexture)
            driver.device_->destroyTexture(deviceTexture);
    }
    int32_t getKind() override { return typeCode; }
    bool lock(SurfaceDesc* out) override
    {
        // A second lock before unlock fails and leaves the first lock's buffer alone.
        if (locked)
            return false;
        // Each lock of a device texture starts from a zeroed buffer: the old texels are not read
        // back, so the caller must write every pixel it wants kept.
        if (typeCode == TYPE_TEXTURE)
            pixels.assign(size_t(width) * size_t(height), 0);
        locked = true;
        // Staging surfaces share the texture format so copySurface can upload their pixels
        // unchanged; cursor and plain ones are RGB565 with a pitch of width * 2 bytes.
        if (typeCode == TYPE_TEXTURE || typeCode == TYPE_STAGING)
            *out = makeArgb4444Desc(width, height, pixels.data());
        else
            *out = SurfaceDesc{width, height, pixels.data(), width * 2, 16, 0xF800, 0x07E0, 0x001F, 0};
        return true;
    }
    void unlock() override
    {
        if (!locked)
            return;
        locked = false;
        // Only a device texture uploads on unlock, then frees its buffer until the next lock.
        if (typeCode == TYPE_TEXTURE) {
            driver.device_->uploadTexture(deviceTexture, pixels.data(), width * 2);
            pixels.clear();
            pixels.shrink_to_fit();
        }
    }

    D3DDriver& driver;
    int32_t width;
    int32_t height;
    int32_t typeCode;
    uint32_t deviceTexture;
    bool locked = false;
    std::vector<uint16_t> pixels;
};

Renderdriver* createD3DDriver(platform::Window* window, const uint8_t* device, const DisplaySettings& settings,
                              TroubleshootReader reader)
{
    // First attempt: the hardware device.
    auto* driver = new (TRACKED("RenderDriver* createD3DDriver")) D3DDriver();
    if (driver->init(window, device, settings, reader, false))
        return driver;
    delete driver;
    // The failed driver is deleted and a fresh one tries the software device.
    driver = new (TRACKED("RenderDriver* createD3DDriver")) D3DDriver();
    if (driver->init(window, device, settings, reader, true)) {
        // The software device is never handed out: it is too slow to edit on.
        delete driver;
        if (driverHooks.softwareModeFatal)
            driverHooks.softwareModeFatal(window);
        return nullptr;
    }
    delete driver;
    logPrintf("Could not create Direct3D driver.\n");
    return nullptr;
}

bool D3DDriver::init(platform::Window* window, const uint8_t* deviceId, const DisplaySettings& settings,
                     TroubleshootReader reader, bool software)
{
    TraceScope scope("D3DDriver::init");
    TroubleshootSettings troubleshoot = readTroubleshootSettings(reader);
    // ForceSoftwareMode makes the hardware attempt fail at once, so createD3DDriver goes on to the
    // software attempt, which ends the program.
    if (troubleshoot.forceSoftwareMode && !software)
        return false;
    window_ = window;
    // The window's mode changes before the device is created at the same size.
    if (window)
        window->setMode(settings.width, settings.height, !settings.windowed);
    device_ = platform::GraphicsDevice::create(window, settings.width, settings.height);
    if (!device_)
        return false;
    int parts[4] = {0, 0, 0, 0};
    std::string version = device_->rendererVersion();
    // Fields missing from the version string stay 0, as sscanf stops at the first mismatch.
    std::sscanf(version.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    logPrintf("Driver %s %d %d.%d (build %d) initialized.\n", device_->rendererName().c_str(), parts[0], parts[1],
              parts[2], parts[3]);
    // A null device id is logged as all zeros.
    uint8_t id[16] = {};
    if (deviceId)
        std::memcpy(id, deviceId, 16);
    logPrintf("Device ID = (0x%08x,0x%04x,0x%04x,0x%02x,0x%02x,0x%02x,0x%02x,0x%02x,0x%02x,0x%02x,0x%02x).\n",
              readLE32(id, 0), unsigned(readLE16(id, 4)), unsigned(readLE16(id, 6)), id[8], id[9], id[10], id[11], id[12], id[13], id[14], id[15]);
    if (settings.windowed)
        logPrintf(software ? "Creating software mode window.\n" : "Creating hardware mode window.\n");
    else
        logPrintf(software ? "Creating software mode fullscreen.\n" : "Creating hardware mode fullscreen.\n");
    if (!setupDirect3D(troubleshoot, software))
        return false;
    logPrintf("createMouseCursor SoftwareMode: %d\n", software ? 1 : 0);
    logPrintf(software ? "Creating software cursor preserve.\n" : "Creating hardware cursor preserve.\n");
    // The 64 x 64 square that showCursor fills with the screen under the cursor and hideCursor
    // writes back.
    cursorPreserve_.assign(CURSOR_SIZE * CURSOR_SIZE, 0);
    logPrintf("createMouseCursor done\n");
    // The first visible frame is a cleared one.
    device_->clear(0);
    device_->present();
    return true;
}

bool D3DDriver::setupDirect3D(const TroubleshootSettings& s, bool software)
{
    TraceScope scope("D3DDriver::setupDirect3D");
    if (!D3DTTextureListFormats(device_.get()))
        return false;
    // Every kind-0 texture and staging surface is ARGB4444, so a device without that format is
    // refused.
    if (!D3DTTextureFormatARGB(4, 4, 4, 4)) {
        logPrintf("setupDirect3d: need TextureFormat 4444\n");
        return false;
    }
    if (software) {
        textureLimit = textureLimitFor(s.textureLimit, true);
        agpTextures = false;
        localVideoTextures = false;
        softwareMode = true;
    } else {
        textureLimit = textureLimitFor(s.textureLimit, false);
        softwareMode = false;
        // With agpTextures fixed at false, the hardware path needs EnableLVM; turning it off makes
        // set-up fail.
        agpTextures = false;  // the device has local video memory only
        localVideoTextures = s.enableLVM;
        if (!agpTextures && !localVideoTextures)
            return false;
    }
    mouseUpdateEnabled = s.enableMouseUpdate;
    viewportsEnabled = s.enableViewports;
    texturesCreated = 0;
    inScene = false;
    bilinearFilter = 0;
    device_->setColourOperation(platform::StageOperation::Texture);
    device_->setAlphaOperation(platform::StageOperation::Texture);
    // textureWrap 0 matches the state just sent, so setTextureWrap's skip of unchanged values
    // starts in step with the device.
    textureWrap = 0;
    device_->setTextureWrap(false);
    device_->setBlend(false, false);
    sourceAlphaBlend = false;
    destAlphaBlend = false;
    colorOperation = 1;
    alphaOperation = 1;
    return true;
}

D3DDriver::~D3DDriver() { device_.reset(); }

RenderSurface* D3DDriver::createSurface(int32_t width, int32_t height, int32_t kind)
{
    TraceScope scope("D3DDriver::createSurface");
    // Each side must be 1 to 2048; any other size, like an unknown kind, gives null.
    if (width <= 0 || height <= 0 || width > 2048 || height > 2048)
        return nullptr;
    switch (kind) {
    case SURFACE_TEXTURE: {
        // Only kind-0 textures count toward textureLimit, and the count rises only after the
        // device made the texture.
        if (texturesCreated >= textureLimit)
            return nullptr;
        if (!softwareMode && !localVideoTextures && !agpTextures)
            return nullptr;
        uint32_t id = 0;
        if (device_->createTexture(width, height, &id) < 0)
            return nullptr;
        ++texturesCreated;
        // The device gives a new texture zero pixels when it is first used.
        return new (TRACKED("D3DDriver::createSurface Texture")) Texture(*this, width, height, TYPE_TEXTURE, id);
    }
    case SURFACE_CURSOR:
        return new (TRACKED("D3DDriver::createSurface Texture")) Texture(*this, width, height, TYPE_CURSOR, 0);
    case SURFACE_PLAIN:
        return new (TRACKED("D3DDriver::createSurface Texture")) Texture(*this, width, height, TYPE_PLAIN, 0);
    case SURFACE_STAGING:
        return new (TRACKED("D3DDriver::createSurface Texture")) Texture(*this, width, height, TYPE_STAGING, 0);
    default:
        return nullptr;
    }
}

void D3DDriver::copySurface(RenderSurface* destination, RenderSurface* source)
{
    auto* to = dynamic_cast<Texture*>(destination);
    auto* from = dynamic_cast<Texture*>(source);
    // Only a staging surface can be the source; any other pair does nothing.
    if (!to || !from || from->typeCode != TYPE_STAGING)
        return;
    if (to->typeCode == TYPE_TEXTURE) {
        // A device texture takes the staging pixels directly, without a lock; the sizes must match
        // exactly, and a mismatch is only logged.
        if (to->width != from->width || to->height != from->height ||
            device_->uploadTexture(to->deviceTexture, from->pixels.data(), from->width * 2) < 0)
            logPrintf("Could not load texture.\n");
        return;
    }
    if (to->typeCode != TYPE_CURSOR)
        return;
    SurfaceDesc out, in;
    // The destination is locked first; when the source lock fails the destination is released
    // again.
    if (!to->lock(&out))
        return;
    if (!from->lock(&in)) {
        to->unlock();
        return;
    }
    // Alpha 8 to 15 is opaque, 0 to 7 becomes 0; integer scaling keeps a
    // full channel exactly full.
    uint32_t threshold = (in.alphaMask >> 1) & in.alphaMask;
    // Only the overlap of the two sizes is copied; the rest of the cursor surface keeps its
    // pixels.
    int32_t rows = std::min(out.height, in.height);
    int32_t columns = std::min(out.width, in.width);
    for (int32_t y = 0; y < rows; ++y) {
        auto* target = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(out.pixels) + intptr_t(y) * out.pitch);
        auto* p = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(in.pixels) + intptr_t(y) * in.pitch);
        for (int32_t x = 0; x < columns; ++x) {
            uint32_t pixel = p[x];
            if ((pixel & in.alphaMask) <= threshold) {
                target[x] = 0;
                continue;
            }
            auto channel = [&](uint32_t sourceMask, uint32_t destinationMask) {
                // Example: full red 0x0F00 scaled to mask 0xF800 gives exactly 0xF800; half red
                // 0x0800 gives 0x8444, masked to 0x8000.
                return uint32_t(uint64_t(pixel & sourceMask) * destinationMask / sourceMask) & destinationMask;
            };
            target[x] = uint16_t(channel(in.redMask, out.redMask) | channel(in.greenMask, out.greenMask) |
                                 channel(in.blueMask, out.blueMask));
        }
    }
    // Unlocking staging and cursor surfaces uploads nothing.
    from->unlock();
    to->unlock();
}

void D3DDriver::pollCursor()
{
    if (!mouseUpdateEnabled || !driverHooks.mousePosition)
        return;
    uint32_t now = platform::tickCount();
    // At most one poll per 20 ms; the unsigned difference stays right when the tick count wraps.
    if (now - lastCursorPoll < 20)
        return;
    int32_t x = 0, y = 0;
    // A false answer from the hook leaves the cursor and the poll time unchanged.
    if (!driverHooks.mousePosition(&x, &y))
        return;
    polledCursor[0] = x;
    polledCursor[1] = y;
    // The scene ends before the cursor moves; the poll time is stamped only after a successful
    // read.
    endScene();
    lastCursorPoll = now;
    setCursorPosition(x, y);
}

void D3DDriver::beginDraw(RenderSurface* texture)
{
    pollCursor();
    // A null texture keeps whatever is bound, and the texture already bound skips the device call.
    if (texture && texture != currentTexture_) {
        auto* t = dynamic_cast<Texture*>(texture);
        if (!t || !t->deviceTexture || device_->bindTexture(t->deviceTexture) < 0)
            logPrintf("Failure in SetTexture (WHY?).\n");
        currentTexture_ = t;
    }
    // Marks the scene open so endScene knows to drop the binding.
    inScene = true;
}

int32_t D3DDriver::drawPrimitive(uint32_t format, const void* vertices, int32_t count, RenderSurface* texture)
{
    // Line vertices are taken only by drawLine.
    if (format != VERTEX_FORMAT_COLOURED && format != VERTEX_FORMAT_TEXTURED)
        return platform::VIDEO_ERR_INVALIDPARAMS;
    if (!vertices || count <= 0)
        return platform::VIDEO_ERR_INVALIDPARAMS;
    beginDraw(texture);
    const std::vector<platform::DeviceVertex>& list = deviceVertices(format, vertices, count);
    // Every non-indexed draw is a triangle strip: a count of 4 makes one quad.
    int32_t rc = device_->draw(platform::DevicePrimitive::TriangleStrip, list.data(), count);
    if (rc < 0)
        logPrintf("Failure in DrawPrimitive.\n");
    return rc;
}

int32_t D3DDriver::drawIndexedPrimitive(int32_t type, uint32_t format, const void* vertices, int32_t count,
                                        const uint16_t* indices, int32_t indexCount, RenderSurface* texture)
{
    if ((format != VERTEX_FORMAT_COLOURED && format != VERTEX_FORMAT_TEXTURED) || !vertices || count <= 0 ||
        !indices || indexCount <= 0)
        return platform::VIDEO_ERR_INVALIDPARAMS;
    beginDraw(texture);
    const std::vector<platform::DeviceVertex>& list = deviceVertices(format, vertices, count);
    // Primitive types as the drivers number them: 3 line strip, 4 triangle list, 5 triangle strip.
    platform::DevicePrimitive primitive = type == 3   ? platform::DevicePrimitive::LineStrip
                                          : type == 5 ? platform::DevicePrimitive::TriangleStrip
                                                      : platform::DevicePrimitive::TriangleList;
    int32_t rc = device_->draw(primitive, list.data(), count, indices, indexCount);
    if (rc < 0)
        logPrintf("Failure in DrawIndexPrimitive.\n");
    return rc;
}

void D3DDriver::drawLine(const void* vertices, int32_t count, RenderSurface* texture)
{
    if (!vertices || count <= 0)
        return;
    beginDraw(texture);
    const std::vector<platform::DeviceVertex>& list = deviceVertices(VERTEX_FORMAT_LINE, vertices, count);
    // Failures are only logged, as drawLine answers nothing.
    if (device_->draw(platform::DevicePrimitive::LineStrip, list.data(), count) < 0)
        logPrintf("Failure in DrawPrimitive (for a line).\n");
}

void D3DDriver::setViewport(const Rect& r)
{
    if (!viewportsEnabled)
        return;
    // The scene ends even when a zero size sets nothing.
    endScene();
    if (r.width == 0 || r.height == 0)
        return;
    if (!checkDirectDrawCall(device_.get(), "IDirect3D7", "SetViewport", device_->setViewport(r.x, r.y, r.width, r.height),
                             __FILE__, __LINE__))
        logPrintf("  Error setting viewport to (x=%d, y=%d, cx=%d, cy=%d).\n", r.x, r.y, r.width, r.height);
}

void D3DDriver::setTextureWrap(bool wrap)
{
    // Skips the device call when unchanged; textureWrap caches 0 or 1.
    if (int32_t(wrap) == textureWrap)
        return;
    textureWrap = wrap;
    device_->setTextureWrap(wrap);
}

void D3DDriver::setBilinearFilter(bool linear)
{
    // The software device never changes filtering.
    if (softwareMode || int32_t(linear) == bilinearFilter)
        return;
    bilinearFilter = linear;
    device_->setLinearFilter(linear);
}

void D3DDriver::setSourceAlphaBlend(bool on)
{
    // Both blend flags are sent on every call, changed or not.
    blendSource_ = on;
    device_->setBlend(blendSource_, blendDestination_);
}

void D3DDriver::setDestAlphaBlend(bool on)
{
    blendDestination_ = on;
    device_->setBlend(blendSource_, blendDestination_);
}

void D3DDriver::setColorOperation(int32_t mode)
{
    // Mode values outside 0 to 2 are ignored.
    if (mode >= 0 && mode <= 2)
        device_->setColourOperation(stageOperation(mode));
}

void D3DDriver::setAlphaOperation(int32_t mode)
{
    if (mode >= 0 && mode <= 2)
        device_->setAlphaOperation(stageOperation(mode));
}

void D3DDriver::endScene()
{
    if (!inScene)
        return;
    // With the binding dropped, the next draw binds its texture again.
    currentTexture_ = nullptr;
    device_->bindTexture(0);
    inScene = false;
}

bool D3DDriver::lockScreen(SurfaceDesc* out)
{
    // The scene ends before the back buffer is locked.
    endScene();
    uint16_t* pixels = nullptr;
    if (device_->lock(&pixels) < 0)
        return false;
    // Set only on success, so unlockScreen after a failed lock leaves the device alone.
    screenLocked_ = true;
    *out = SurfaceDesc{device_->width(), device_->height(), pixels, device_->width() * 2, 16, 0xF800, 0x07E0, 0x001F, 0};
    return true;
}

void D3DDriver::unlockScreen()
{
    if (screenLocked_)
        device_->unlock();
    screenLocked_ = false;
}

bool D3DDriver::cursorRects(Rect& destination, Rect& source) const
{
    // Example: cursor at (10, 700) on 1024 x 768 gives left -22, top 668, so cutLeft 22,
    // destination {0, 668, 42, 64} and source {22, 0, 42, 64}.
    int32_t left = cursorX - 32, top = cursorY - 32, right = cursorX + 32, bottom = cursorY + 32;
    int32_t boundsRight = device_->width(), boundsBottom = device_->height();
    if (right <= 0 || bottom <= 0 || boundsRight <= left || boundsBottom <= top)
        return false;
    int32_t cutLeft = std::max(0, -left), cutTop = std::max(0, -top);
    int32_t cutRight = std::max(0, right - boundsRight), cutBottom = std::max(0, bottom - boundsBottom);
    destination = Rect{left + cutLeft, top + cutTop, 64 - cutLeft - cutRight, 64 - cutTop - cutBottom};
    source = Rect{cutLeft, cutTop, destination.width, destination.height};
    return true;
}

void D3DDriver::showCursor(bool backBuffer)
{
    endScene();
    auto* picture = dynamic_cast<Texture*>(cursorSurface);
    Rect d, s;
    // Needs a cursor surface of at least 64 x 64 and a square at least partly on the screen.
    if (!picture || picture->typeCode != TYPE_CURSOR || picture->width < 64 || picture->height < 64 || !cursorRects(d, s))
        return;
    std::vector<uint16_t> area(size_t(d.width) * size_t(d.height));
    // The screen under the cursor comes from the back buffer or the visible frame; a failed read
    // leaves the saved background as it was.
    if (backBuffer) {
        if (device_->readRect(d.x, d.y, d.width, d.height, area.data()) < 0) {
            logPrintf("Error saving screen.\n");
            return;
        }
    } else if (device_->readFrontRect(d.x, d.y, d.width, d.height, area.data()) < 0) {
        return;
    }
    // Saved in the square's own coordinates, so hideCursor finds each pixel at the same place of
    // the square.
    for (int32_t row = 0; row < d.height; ++row)
        std::memcpy(&cursorPreserve_[size_t(s.y + row) * 64 + s.x], &area[size_t(row) * d.width], size_t(d.width) * 2);
    cursorRuns_.clear();
    // Each pixel other than the key is written over the area and joins the last run when it lies
    // just right of it on the same row: opaque columns 3, 4 and 5 of row 2 make one run {3, 2, 3,
    // 1}.
    for (int32_t row = 0; row < d.height; ++row) {
        for (int32_t column = 0; column < d.width; ++column) {
            uint16_t p = picture->pixels[size_t(s.y + row) * picture->width + s.x + column];
            if (p == CURSOR_KEY)
                continue;
            area[size_t(row) * d.width + column] = p;
            Rect* run = cursorRuns_.empty() ? nullptr : &cursorRuns_.back();
            if (run && run->y == s.y + row && run->x + run->width == s.x + column)
                ++run->width;
            else
                cursorRuns_.push_back(Rect{s.x + column, s.y + row, 1, 1});
        }
    }
    putCursorArea(backBuffer, d, s, area);
}

void D3DDriver::putCursorArea(bool backBuffer, const Rect& d, const Rect& s, const std::vector<uint16_t>& area)
{
    // Both frames hold more than 16 bits a pixel: the keyed pixels are left
    // alone, or the whole square would come back rounded to RGB565.
    for (const Rect& run : cursorRuns_) {
        // Each run is cut to the visible part of the square; runs outside it are skipped.
        const int32_t left = std::max(run.x, s.x), right = std::min(run.x + run.width, s.x + s.width);
        if (run.y < s.y || run.y >= s.y + s.height || left >= right)
            continue;
        const int32_t row = run.y - s.y, column = left - s.x;
        const uint16_t* pixels = &area[size_t(row) * d.width + column];
        if (backBuffer)
            device_->writeRect(d.x + column, d.y + row, right - left, 1, pixels);
        else
            device_->writeFrontRect(d.x + column, d.y + row, right - left, 1, pixels);
    }
    // The visible frame is shown once, after all runs are written.
    if (!backBuffer)
        device_->showFront();
}

void D3DDriver::hideCursor(bool backBuffer)
{
    endScene();
    Rect d, s;
    if (!cursorRects(d, s))
        return;
    std::vector<uint16_t> area(size_t(d.width) * size_t(d.height));
    // Only the runs of the last showCursor get written back, so exactly the pixels it covered
    // return to their saved values.
    for (int32_t row = 0; row < d.height; ++row)
        std::memcpy(&area[size_t(row) * d.width], &cursorPreserve_[size_t(s.y + row) * 64 + s.x], size_t(d.width) * 2);
    putCursorArea(backBuffer, d, s, area);
}

void D3DDriver::performSwap()
{
    endScene();
    if (device_->isLost() == platform::VIDEO_ERR_SURFACELOST) {
        // Deletes this driver: nothing of it may be touched afterwards.
        if (driverHooks.rebuildDevice)
            driverHooks.rebuildDevice();
        return;
    }
    // Presents only when the device is not lost.
    device_->present();
    // The cursor drawn for this frame leaves the back buffer again, so a
    // frame that draws less than the whole screen shows no trail.
    if (cursorShown && cursorSurface)
        hideCursor(true);
    // The time overwrites the oldest slot; the cursor then wraps, so slot 199 is followed by slot
    // 0.
    frameTimes[frameTimeCursor] = double(platform::tickCount()) * double(0.001f);
    frameTimeCursor = (frameTimeCursor + 1) % FRAME_TIME_SLOTS;
}

double getAverageFrameRate()
{
    // frameTimeCursor is the slot written next, so it holds the oldest time, and the slot before
    // it the newest.
    int32_t newest = (frameTimeCursor + FRAME_TIME_SLOTS - 1) % FRAME_TIME_SLOTS;
    double span = frameTimes[newest] - frameTimes[frameTimeCursor];
    // Divides the slot count by the time from the oldest to the newest present.
    return span == 0 ? 0 : FRAME_TIME_SLOTS / span;
}

double getCurrentFrameRate()
{
    int32_t newest = (frameTimeCursor + FRAME_TIME_SLOTS - 1) % FRAME_TIME_SLOTS;
    int32_t before = (newest + FRAME_TIME_SLOTS - 1) % FRAME_TIME_SLOTS;
    double span = frameTimes[newest] - frameTimes[before];
    // Example: presents 0.016 s apart give 1 / 0.016 = 62.5.
    return span == 0 ? 0 : 1 / span;
}
