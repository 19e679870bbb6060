/*
 * Base behaviour shared by all drivers: the cursor setters and two software copies onto the locked
 * screen. Each cursor setter brackets its state change with hideCursor and showCursor, which do
 * nothing here. stretchBlit and copyToScreen lock the screen through lockScreen, write ARGB4444
 * source pixels into it, and unlock on every exit after a successful lock.
 */
#include "functional/render/Renderdriver.h"

#include <algorithm>
#include <cstring>

// A base surface cannot be locked, so stretchBlit returns when given one.
bool RenderSurface::lock(SurfaceDesc*) { return false; }

void RenderSurface::unlock() {}

// The hide runs while the old surface is still stored, and the show runs after the new one is in
// place.
void Renderdriver::setCursorSurface(RenderSurface* surface)
{
    if (cursorShown && cursorSurface)
        hideCursor(false);
    cursorSurface = surface;
    if (cursorShown && cursorSurface)
        showCursor(false);
}

void Renderdriver::setCursorVisible(bool visible)
{
    if (cursorShown && cursorSurface)
        hideCursor(false);
    cursorShown = visible;
    if (cursorShown && cursorSurface)
        showCursor(false);
}

void Renderdriver::setCursorPosition(int32_t x, int32_t y)
{
    // An unchanged position costs no hide-and-show redraw.
    if (x == cursorX && y == cursorY)
        return;
    bool drawn = cursorShown && cursorSurface;
    if (drawn)
        hideCursor(false);
    cursorX = x;
    cursorY = y;
    if (drawn)
        showCursor(false);
}

namespace {

// pitch is bytes per row and x counts 16-bit pixels: with pitch 1600, (3, 2) is byte 3206.
uint16_t& pixelAt(const SurfaceDesc& desc, int32_t x, int32_t y)
{
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.pixels) + intptr_t(y) * desc.pitch)[x];
}

// The destination's colour channels scaled by weight/16, its alpha dropped.
uint32_t scaleDestination(uint16_t destination, uint32_t weight)
{
    // Example: channel 12 at weight 8 gives 12 * 8 / 16 = 6.
    uint32_t red = ((destination >> 8) & 15) * weight / 16;
    uint32_t green = ((destination >> 4) & 15) * weight / 16;
    uint32_t blue = (destination & 15) * weight / 16;
    return (red << 8) | (green << 4) | blue;
}

} // namespace

void Renderdriver::stretchBlit(const Rect& d, RenderSurface* source, const Rect& r)
{
    if (!source || d.width <= 0 || d.height <= 0 || r.width <= 0 || r.height <= 0)
        return;
    if (d.x < 0 || d.y < 0 || r.x < 0 || r.y < 0)
        return;
    SurfaceDesc screen;
    if (!lockScreen(&screen))
        return;
    // 64-bit sums: a rectangle near INT32_MAX must not wrap into the screen.
    if (int64_t(d.x) + d.width > screen.width || int64_t(d.y) + d.height > screen.height) {
        unlockScreen();
        return;
    }
    SurfaceDesc surface;
    if (!source->lock(&surface)) {
        unlockScreen();
        return;
    }
    if (int64_t(r.x) + r.width > surface.width || int64_t(r.y) + r.height > surface.height ||
        surface.bitsPerPixel != 16 || screen.bitsPerPixel != 16) {
        source->unlock();
        unlockScreen();
        return;
    }
    // 16.16 fixed point: source height 10 over destination height 20 gives 32768, so row 3 reads
    // source row r.y + 1.
    int64_t stepY = (int64_t(r.height) << 16) / d.height;
    // Equal widths that are a multiple of 4 copy columns one to one and saturate the sum.
    bool fourPixelPath = r.width == d.width && r.width % 4 == 0;
    int64_t stepX = (int64_t(r.width) << 16) / d.width;
    for (int32_t i = 0; i < d.height; ++i) {
        int32_t sourceRow = int32_t(((int64_t(r.y) << 16) + i * stepY) >> 16);
        for (int32_t j = 0; j < d.width; ++j) {
            int32_t sourceColumn = fourPixelPath ? r.x + j : int32_t(((int64_t(r.x) << 16) + j * stepX) >> 16);
            uint16_t pixel = pixelAt(surface, sourceColumn, sourceRow);
            uint16_t& target = pixelAt(screen, d.x + j, d.y + i);
            uint32_t alpha = pixel >> 12;
            if (fourPixelPath) {
                // Alpha 0 keeps the destination at weight 16; alpha 15 gives weight 1, which
                // rounds every 4-bit channel to 0.
                uint32_t sum = pixel + scaleDestination(target, 16 - alpha);
                target = uint16_t(std::min<uint32_t>(sum, 0xFFFF));
            } else {
                // Alpha 0 gives 16, alpha 15 gives 0, and alpha 7 gives 8 + 1 = 9.
                uint32_t weight = (15 - alpha) + (15 - alpha) / 8;
                target = uint16_t(pixel + scaleDestination(target, weight));
            }
        }
    }
    source->unlock();
    unlockScreen();
}

void Renderdriver::copyToScreen(const uint16_t* pixels, int32_t pitch, const Rect& c)
{
    // Accelerated drivers skip this; pitch is bytes per source row.
    if (isAccelerated() || !pixels)
        return;
    // The left edge must be a multiple of 64 and the width a multiple of 4, or nothing is copied.
    if (c.width % 4 != 0 || c.x % 64 != 0 || c.x < 0 || c.y < 0 || c.width <= 0 || c.height <= 0)
        return;
    SurfaceDesc screen;
    if (!lockScreen(&screen))
        return;
    // Cut to the screen: a rectangle larger than the screen must not write past it.
    int32_t rows = int32_t(std::min<int64_t>(c.height, int64_t(screen.height) - c.y));
    int32_t columns = int32_t(std::min<int64_t>(c.width, int64_t(screen.width) - c.x));
    auto* base = static_cast<uint8_t*>(screen.pixels);
    for (int32_t row = 0; row < rows; ++row) {
        const uint16_t* in = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                               intptr_t(row) * pitch);
        uint8_t* line = base + intptr_t(c.y + row) * screen.pitch;
        if (screen.bitsPerPixel == 32) {
            auto* out = reinterpret_cast<uint32_t*>(line) + c.x;
            for (int32_t i = 0; i < columns; ++i) {
                uint32_t v = in[i];
                // Each 4-bit channel times 16 fills the top of its byte (0xF becomes 0xF0); alpha
                // is dropped.
                out[i] = (((v >> 8) & 15) * 16) << 16 | (((v >> 4) & 15) * 16) << 8 | (v & 15) * 16;
            }
        } else {
            auto* out = reinterpret_cast<uint16_t*>(line) + c.x;
            for (int32_t i = 0; i < columns; ++i) {
                uint32_t v = in[i];
                // Each channel goes to the top of a 5-6-5 field: 0x0FFF becomes 0xF79E.
                out[i] = uint16_t(((v * 16) & 0xF000) | ((v * 8) & 0x0780) | ((v * 2) & 0x001E));
            }
        }
    }
    unlockScreen();
}
