// The software render driver: a 16-bit RGB565 back buffer of the platform's
// video device, drawn by the shared software routines, presented once a
// frame, with the mouse cursor blended in by the driver itself.
#pragma once

#include "functional/render/Renderdriver.h"

#include <cstdint>
#include <memory>

namespace platform {
class VideoDevice;
}

// What the driver needs of the configuration.
struct DisplaySettings {
    int32_t width = 1024;
    int32_t height = 768;
    int32_t bitsPerPixel = 16;
    bool windowed = false;  // the configured refresh is -1
};

class DDrawDriver : public Renderdriver {
public:
    ~DDrawDriver() override;

    RenderSurface* createSurface(int32_t width, int32_t height, int32_t kind) override;
    bool lockScreen(SurfaceDesc* out) override;
    void unlockScreen() override;
    void hideCursor(bool backBuffer) override;
    void showCursor(bool backBuffer) override;
    void performSwap() override;

protected:
    friend Renderdriver* createDDrawDriver(platform::Window*, const uint8_t*, const DisplaySettings&);
    DDrawDriver(const char* surfaceDataOwner, const char* surfaceOwner);
    // Sizes the window and opens the device; a driver that cannot open it is
    // deleted and null returned.
    static Renderdriver* open(DDrawDriver* driver, platform::Window* window, const uint8_t* device,
                              const DisplaySettings& settings);

    const char* surfaceDataOwner_;
    const char* surfaceOwner_;
    platform::Window* window_ = nullptr;
    std::unique_ptr<platform::VideoDevice> device_;
    // What lay under the drawn cursor, and where.
    uint16_t preserved_[64 * 64] = {};
    Rect preservedRect_{};
    bool preservedValid_ = false;
};

// Null when the colour depth is not 16 or the device cannot be opened.
// `device` is a 16-byte device identifier, null for the first device.
Renderdriver* createDDrawDriver(platform::Window* window, const uint8_t* device, const DisplaySettings& settings);

// What the game does for the software drivers; a missing hook does nothing.
struct DDrawDriverHooks {
    // A lost screen could not be restored: the display device is built anew,
    // deleting the driver that asks.
    void (*rebuildDevice)() = nullptr;
};
void setDDrawDriverHooks(const DDrawDriverHooks& hooks);

// Blends a 16-bit ARGB4444 cursor picture onto a 16- or 32-bit target at
// (x, y), cut to the target; the target's alpha bits become 0.
void blendCursor(const SurfaceDesc& target, int32_t x, int32_t y, const SurfaceDesc& cursor);
