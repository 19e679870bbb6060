// The interface every render driver implements, with the software mouse
// cursor that each driver draws over its frame and the two software routines
// that all drivers share.
#pragma once

#include "functional/framework/TrackedHeap.h"
#include "functional/render/Rect.h"
#include "functional/render/SurfaceDesc.h"

#include <cstdint>

namespace platform {
class Window;
}

// A picture made by Renderdriver::createSurface; whoever created it deletes it,
// before the driver that made it.
class RenderSurface : public TrackedObject {
public:
    virtual ~RenderSurface() = default;
    virtual bool lock(SurfaceDesc* out);
    virtual void unlock();
};

// Surface kinds asked of createSurface.
constexpr int32_t SURFACE_TEXTURE = 0;
constexpr int32_t SURFACE_CURSOR = 1;
constexpr int32_t SURFACE_PLAIN = 2;
constexpr int32_t SURFACE_STAGING = 3;

// Device codes of the candidate list.
constexpr uint32_t DEVICE_NULL = 0x1000000;
constexpr uint32_t DEVICE_D3D = 0x1000001;
constexpr uint32_t DEVICE_DDRAW = 0x1000002;
constexpr uint32_t DEVICE_NONE = 0x1000003;
constexpr uint32_t DEVICE_DDRAW_NT = 0x1000005;

class Renderdriver : public TrackedObject {
public:
    Renderdriver() = default;
    virtual ~Renderdriver() = default;
    Renderdriver(const Renderdriver&) = delete;
    Renderdriver& operator=(const Renderdriver&) = delete;

    virtual RenderSurface* createSurface(int32_t width, int32_t height, int32_t kind) = 0;
    virtual bool reserved(uint32_t, uint32_t) { return false; }
    virtual bool isAccelerated() { return false; }
    virtual void stretchBlit(const Rect& destination, RenderSurface* source, const Rect& sourceRect);
    virtual void copyToScreen(const uint16_t* pixels, int32_t pitch, const Rect& rect);
    virtual int32_t drawIndexedPrimitive(int32_t, uint32_t, const void*, int32_t, const uint16_t*, int32_t,
                                         RenderSurface*)
    {
        return 0;
    }
    virtual int32_t drawPrimitive(uint32_t, const void*, int32_t, RenderSurface*) { return 0; }
    virtual void drawLine(const void*, int32_t, RenderSurface*) {}
    virtual void setViewport(const Rect&) {}
    virtual void copySurface(RenderSurface*, RenderSurface*) {}
    virtual bool lockScreen(SurfaceDesc*) { return false; }
    virtual void unlockScreen() {}
    virtual void setTextureWrap(bool) {}
    virtual void setBilinearFilter(bool) {}
    virtual void setFilterHint(bool) {}
    virtual void hideCursor(bool) {}
    virtual void showCursor(bool) {}
    virtual void performSwap() {}
    virtual void setSourceAlphaBlend(bool) {}
    virtual void setDestAlphaBlend(bool) {}
    virtual void setColorOperation(int32_t) {}
    virtual void setAlphaOperation(int32_t) {}

    // The cursor changes hide the old picture first and show the new one
    // after, so hideCursor always restores what the matching showCursor saved.
    void setCursorSurface(RenderSurface* surface);
    void setCursorVisible(bool visible);
    void setCursorPosition(int32_t x, int32_t y);

    int32_t cursorX = 0;
    int32_t cursorY = 0;
    RenderSurface* cursorSurface = nullptr;  // not owned
    bool cursorShown = false;
    // Render-state cache owned by the drawing context.
    bool sourceAlphaBlend = false;
    bool destAlphaBlend = false;
    int32_t colorOperation = 0;
    int32_t alphaOperation = 0;
};
