// The accelerated render driver on the platform's 3D device: textured and
// coloured strips with alpha test and blending, an off-screen back buffer
// presented once a frame, and a software cursor kept on both the back
// buffer and the visible frame.
#pragma once

#include "functional/render/DDrawDriver.h"
#include "functional/render/Renderdriver.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class GraphicsDevice;
}

// The "EnableAGP" switch as the driver's set-up took it, and the flag that
// turns it off for the next device when the texture cache came out too small.
extern bool agpSettingInUse;
extern bool agpForcedOff;

// A surface that tells which kind made it.
class TypedSurface : public RenderSurface {
public:
    virtual int32_t getKind() { return 0; }
};

// The values of the "Troubleshoot" subkey, with their defaults.
struct TroubleshootSettings {
    int32_t textureLimit = INT32_MIN;
    bool enableAGP = false;
    bool enableLVM = true;
    bool enableMouseUpdate = true;
    bool forceSoftwareMode = false;
    bool enableViewports = true;
};

// Reads one 32-bit value of "Troubleshoot"; false keeps the default (a
// missing subkey or value, or one that is not a 32-bit number).
using TroubleshootReader = bool (*)(const char* name, uint32_t* value);

// Defaults, then the values the reader gives; a forced-off AGP wins, and
// the final AGP switch is stored in agpSettingInUse.
TroubleshootSettings readTroubleshootSettings(TroubleshootReader reader);

// The most kind-0 textures a device makes: the setting as it stands on the
// hardware device (negative values mean no limit there), at most 1,000 on
// the software device unless the 32-bit difference to 1,000 wraps.
uint32_t textureLimitFor(int32_t setting, bool software);

// What the game does for the driver; a missing hook does nothing.
struct D3DDriverHooks {
    // The software attempt succeeded: the user is told and the program ends.
    void (*softwareModeFatal)(platform::Window* window) = nullptr;
    // The screen was lost: the display device is built anew, deleting the
    // driver that asks.
    void (*rebuildDevice)() = nullptr;
    // The mouse position in client coordinates, for the cursor poll.
    bool (*mousePosition)(int32_t* x, int32_t* y) = nullptr;
};
void setD3DDriverHooks(const D3DDriverHooks& hooks);

class D3DDriver : public Renderdriver {
public:
    class Texture;

    ~D3DDriver() override;

    RenderSurface* createSurface(int32_t width, int32_t height, int32_t kind) override;
    bool isAccelerated() override { return true; }
    int32_t drawIndexedPrimitive(int32_t type, uint32_t format, const void* vertices, int32_t count,
                                 const uint16_t* indices, int32_t indexCount, RenderSurface* texture) override;
    int32_t drawPrimitive(uint32_t format, const void* vertices, int32_t count, RenderSurface* texture) override;
    void drawLine(const void* vertices, int32_t count, RenderSurface* texture) override;
    void setViewport(const Rect& r) override;
    void copySurface(RenderSurface* destination, RenderSurface* source) override;
    bool lockScreen(SurfaceDesc* out) override;
    void unlockScreen() override;
    void setTextureWrap(bool wrap) override;
    void setBilinearFilter(bool linear) override;
    void hideCursor(bool backBuffer) override;
    void showCursor(bool backBuffer) override;
    void performSwap() override;
    void setSourceAlphaBlend(bool on) override;
    void setDestAlphaBlend(bool on) override;
    void setColorOperation(int32_t mode) override;
    void setAlphaOperation(int32_t mode) override;

    void endScene();
    platform::GraphicsDevice* graphicsDevice() { return device_.get(); }

    uint32_t textureLimit = 0;
    uint32_t texturesCreated = 0;
    bool softwareMode = false;
    bool agpTextures = false;
    bool localVideoTextures = false;
    bool viewportsEnabled = false;
    bool mouseUpdateEnabled = true;
    bool inScene = false;
    int32_t textureWrap = 0;
    int32_t bilinearFilter = 0;
    int32_t polledCursor[2] = {0, 0};
    uint32_t lastCursorPoll = 0;

private:
    friend Renderdriver* createD3DDriver(platform::Window*, const uint8_t*, const DisplaySettings&, TroubleshootReader);
    D3DDriver() = default;
    bool init(platform::Window* window, const uint8_t* deviceId, const DisplaySettings& settings,
              TroubleshootReader reader, bool software);
    bool setupDirect3D(const TroubleshootSettings& settings, bool software);
    void beginDraw(RenderSurface* texture);
    void pollCursor();
    // The cursor square cut to the screen: destination and source; false when off the screen.
    bool cursorRects(Rect& destination, Rect& source) const;
    // Writes the cursor square's drawn runs to the back buffer or the visible frame.
    void putCursorArea(bool backBuffer, const Rect& destination, const Rect& source, const std::vector<uint16_t>& area);

    platform::Window* window_ = nullptr;
    std::unique_ptr<platform::GraphicsDevice> device_;
    Texture* currentTexture_ = nullptr;
    bool blendSource_ = false;
    bool blendDestination_ = false;
    bool screenLocked_ = false;
    std::vector<uint16_t> cursorPreserve_;
    std::vector<Rect> cursorRuns_;  // the last drawn cursor's opaque runs, one row high, in its square's coordinates
};

// Null when neither the hardware nor the software attempt can be made; a
// successful software attempt ends the program through the hooks.
Renderdriver* createD3DDriver(platform::Window* window, const uint8_t* device, const DisplaySettings& settings,
                              TroubleshootReader reader);

// The times of the last 200 presents, in seconds, shared by all drivers.
constexpr int FRAME_TIME_SLOTS = 200;
extern double frameTimes[FRAME_TIME_SLOTS];
extern int32_t frameTimeCursor;
// Frames per second over the ring and over the last two presents; 0 when
// the times do not differ.
double getAverageFrameRate();
double getCurrentFrameRate();
