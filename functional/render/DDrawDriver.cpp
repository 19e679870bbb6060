/*
 * Runs a software renderer on a platform video device: the screen is a locked 16-bit RGB565
 * buffer, while surfaces the game asks for are ARGB4444 pictures in ordinary memory.
 * createDDrawDriver builds the driver, and open sizes the window and opens the device before the
 * driver is handed out. The mouse cursor is drawn straight into the screen: showCursor saves up to
 * 64 by 64 pixels under it into preserved_ and blends the cursor picture on top, and hideCursor
 * writes them back, so the two must alternate around drawing. performSwap presents the buffer or,
 * when the device cannot be restored, hands over to the rebuild hook.
 */
#include "functional/render/DDrawDriver.h"

#include "functional/framework/Log.h"
#include "platform/Video.h"
#include "platform/Window.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Empty until setDDrawDriverHooks copies a set in; performSwap reads it when restoring fails.
DDrawDriverHooks driverHooks;

// A 16-bit ARGB4444 picture in memory.
class MemorySurface : public RenderSurface {
public:
    // Every pixel is zeroed, so a new picture has alpha 0 everywhere, which blendCursor treats as
    // fully see-through.
    MemorySurface(int32_t width, int32_t height, const char* dataOwner) : width_(width), height_(height)
    {
        pixels_ = static_cast<uint16_t*>(trackedAllocateArray(size_t(width) * size_t(height), 2, dataOwner, __FILE__,
                                                              __LINE__));
        std::memset(pixels_, 0, size_t(width) * size_t(height) * 2);
    }
    ~MemorySurface() override { _deallocate(pixels_); }

    // The pixels live in ordinary memory, so locking never fails and unlocking has nothing to do.
    bool lock(SurfaceDesc* out) override
    {
        *out = makeArgb4444Desc(width_, height_, pixels_);
        return true;
    }
    void unlock() override {}

private:
    uint16_t* pixels_;
    int32_t width_;
    int32_t height_;
};

// Answers the 1-based position of the highest set bit, not the count of set bits: 0xF800 gives 16,
// 0x001F gives 5, 0 gives 0.
int highestBitCount(uint32_t mask)
{
    int n = 0;
    while (mask) {
        ++n;
        mask >>= 1;
    }
    return n;
}

// A negative shift moves right instead, so one call handles fields that sit lower in the target
// than in the cursor.
uint32_t shiftLeft(uint32_t value, int shift) { return shift >= 0 ? value << shift : value >> -shift; }

// Pitch is in bytes; the row offset is widened to intptr_t before multiplying.
uint8_t* rowOf(const SurfaceDesc& desc, int32_t y) { return static_cast<uint8_t*>(desc.pixels) + intptr_t(y) * desc.pitch; }

} // namespace

void blendCursor(const SurfaceDesc& target, int32_t x, int32_t y, const SurfaceDesc& cursor)
{
    // Any other depth on either side leaves the target untouched.
    if (cursor.bitsPerPixel != 16 || (target.bitsPerPixel != 16 && target.bitsPerPixel != 32))
        return;
    // A cursor partly off the top or left edge is not drawn at all rather than cut.
    if (x < 0 || y < 0)
        return;
    // Cut to a 64 by 64 area and to the target's right and bottom edges; a start past an edge
    // gives zero or fewer columns or rows, and nothing is drawn.
    int32_t columns = std::min({64, target.width - x, cursor.width});
    int32_t rows = std::min({64, target.height - y, cursor.height});
    // Each shift lines a cursor nibble up with the top of its target field: for RGB565 red gives
    // 16 - 12 = 4, moving bits 8-11 to 12-15, green gives 11 - 8 = 3, moving bits 4-7 to 7-10, and
    // blue gives 5 - 4 = 1, moving bits 0-3 to 1-4.
    int redShift = highestBitCount(target.redMask) - 12;
    int greenShift = highestBitCount(target.greenMask) - 8;
    int blueShift = highestBitCount(target.blueMask) - 4;
    // Red and blue are scaled in one multiply because the green field between them keeps their
    // products apart.
    uint32_t redBlue = target.redMask | target.blueMask;
    for (int32_t row = 0; row < rows; ++row) {
        auto* in = reinterpret_cast<const uint16_t*>(rowOf(cursor, row));
        uint8_t* out = rowOf(target, y + row);
        for (int32_t column = 0; column < columns; ++column) {
            uint32_t c = in[column];
            // The top nibble is the cursor's opacity: 15 is solid, 0 is clear.
            uint32_t alpha = c >> 12;
            // Weight out of 16 for the pixel below: alpha 0 gives 15 + 1 = 16 (kept whole), alpha
            // 8 gives 7, alpha 15 gives 0 (replaced).
            uint32_t weight = (15 - alpha) + (15 - alpha) / 8;
            uint32_t t = target.bitsPerPixel == 16 ? reinterpret_cast<uint16_t*>(out)[x + column]
                                                    : reinterpret_cast<uint32_t*>(out)[x + column];
            // Multiplied in 64 bits so 32-bit targets cannot overflow; masking after the divide
            // drops bits that slid into a neighbouring field, and the target's alpha bits are not
            // carried over.
            uint32_t scaled = (uint64_t(t & redBlue) * weight / 16 & redBlue) |
                              (uint64_t(t & target.greenMask) * weight / 16 & target.greenMask);
            // The cursor colour is added as it stands, not scaled by its alpha.
            uint32_t moved = shiftLeft(c & 0x0F00, redShift) | shiftLeft(c & 0x00F0, greenShift) |
                             shiftLeft(c & 0x000F, blueShift);
            uint32_t result = scaled + moved;
            if (target.bitsPerPixel == 16)
                reinterpret_cast<uint16_t*>(out)[x + column] = uint16_t(result);
            else
                reinterpret_cast<uint32_t*>(out)[x + column] = result;
        }
    }
}

void setDDrawDriverHooks(const DDrawDriverHooks& hooks) { driverHooks = hooks; }

// Accepts only a 16-bit setting and a real window; the two owner texts label the memory of
// surfaces this driver later creates.
Renderdriver* createDDrawDriver(platform::Window* window, const uint8_t* device, const DisplaySettings& settings)
{
    if (!window || settings.bitsPerPixel != 16)
        return nullptr;
    // open deletes the driver itself on failure, so nothing here needs cleaning up.
    return DDrawDriver::open(new (TRACKED("Renderdriver* createDDrawDriver"))
                    DDrawDriver("DDrawDriver::createSurface data", "DDrawDriver::createSurface Surface"),
                window, device, settings);
}

DDrawDriver::DDrawDriver(const char* surfaceDataOwner, const char* surfaceOwner)
    : surfaceDataOwner_(surfaceDataOwner), surfaceOwner_(surfaceOwner)
{
}

Renderdriver* DDrawDriver::open(DDrawDriver* driver, platform::Window* window, const uint8_t* device,
                                const DisplaySettings& settings)
{
    // The identifier bytes are copied only when given; otherwise null is passed on to the device.
    platform::DeviceId id{};
    if (device)
        std::memcpy(id.data(), device, id.size());
    // The window takes its size and mode first, since the device is created against it; full
    // screen is the opposite of windowed.
    window->setMode(settings.width, settings.height, !settings.windowed);
    driver->device_ = platform::VideoDevice::create(*window, device ? &id : nullptr, settings.width, settings.height);
    if (!driver->device_) {
        delete driver;
        return nullptr;
    }
    driver->window_ = window;
    logPrintf("Software device: %d x %d %s.\n", window->width(), window->height(),
              settings.windowed ? "in a window" : "in full screen");
    return driver;
}

DDrawDriver::~DDrawDriver() = default;

RenderSurface* DDrawDriver::createSurface(int32_t width, int32_t height, int32_t kind)
{
    // Only the cursor and plain kinds are made, each side from 1 to 16384; at the limit a surface
    // takes 16384 * 16384 * 2 bytes, 512 MiB.
    if ((kind != SURFACE_CURSOR && kind != SURFACE_PLAIN) || width <= 0 || height <= 0 || width > 16384 ||
        height > 16384)
        return nullptr;
    return new (TRACKED(surfaceOwner_)) MemorySurface(width, height, surfaceDataOwner_);
}

bool DDrawDriver::lockScreen(SurfaceDesc* out)
{
    platform::LockedBuffer buffer;
    if (!device_->lock(buffer))
        return false;
    *out = SurfaceDesc{buffer.width, buffer.height, buffer.pixels, buffer.pitch, 16, 0xF800, 0x07E0, 0x001F, 0};
    return true;
}

void DDrawDriver::unlockScreen() { device_->unlock(); }

// The back buffer survives presenting, so it also stands for the visible
// screen; a change there is presented at once.
void DDrawDriver::showCursor(bool backBuffer)
{
    // With no cursor picture nothing is saved or drawn.
    if (!cursorSurface)
        return;
    SurfaceDesc screen;
    if (!lockScreen(&screen))
        return;
    // An origin off the screen draws nothing and leaves any earlier save as it was.
    if (cursorX < 0 || cursorY < 0 || cursorX >= screen.width || cursorY >= screen.height) {
        unlockScreen();
        return;
    }
    // The saved area is clipped like the blend: a cursor at x 1000 on a 1024-wide screen saves 24
    // columns.
    preservedRect_ = Rect{cursorX, cursorY, std::min(64, screen.width - cursorX), std::min(64, screen.height - cursorY)};
    // Rows go into preserved_ at a fixed 64-pixel stride, two bytes per pixel to match the 16-bit
    // screen.
    for (int32_t row = 0; row < preservedRect_.height; ++row)
        std::memcpy(preserved_ + row * 64, rowOf(screen, cursorY + row) + cursorX * 2, size_t(preservedRect_.width) * 2);
    // Marked before blending, so hideCursor restores the area even if the cursor picture fails to
    // lock.
    preservedValid_ = true;
    SurfaceDesc picture;
    if (cursorSurface->lock(&picture)) {
        blendCursor(screen, cursorX, cursorY, picture);
        cursorSurface->unlock();
    }
    unlockScreen();
    // Only a cursor drawn on the visible screen is presented here; a back-buffer draw waits for
    // performSwap.
    if (!backBuffer)
        device_->present();
}

void DDrawDriver::hideCursor(bool backBuffer)
{
    // Nothing to restore unless showCursor saved an area since the last hide.
    if (!preservedValid_)
        return;
    SurfaceDesc screen;
    if (!lockScreen(&screen))
        return;
    const Rect& r = preservedRect_;
    // The save is written back only if it still fits the screen as locked now, which may be
    // smaller than when it was saved.
    if (r.x + r.width <= screen.width && r.y + r.height <= screen.height) {
        for (int32_t row = 0; row < r.height; ++row)
            std::memcpy(rowOf(screen, r.y + row) + r.x * 2, preserved_ + row * 64, size_t(r.width) * 2);
    }
    // Cleared even when the write-back was skipped, so an old save is never written back later.
    preservedValid_ = false;
    unlockScreen();
    if (!backBuffer)
        device_->present();
}

void DDrawDriver::performSwap()
{
    // A lost device is restored first; with no rebuild hook the frame is simply not presented.
    if (device_->isLost() && !device_->restore()) {
        // Deletes this driver: nothing of it may be touched afterwards.
        if (driverHooks.rebuildDevice)
            driverHooks.rebuildDevice();
        return;
    }
    device_->present();
}
