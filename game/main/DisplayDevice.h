// The one render driver and its two cursor surfaces: made from the
// configured candidate list, rebuilt when the display must change.
#pragma once

#include "functional/render/SurfaceDesc.h"

#include <cstdint>

class Renderdriver;
class RenderSurface;

extern Renderdriver* theRenderDriver;
extern RenderSurface* cursorSurface;         // 64 x 64, kind 1: what the driver draws
extern RenderSurface* cursorStagingSurface;  // 64 x 64, kind 3: where animation frames are converted
extern int32_t lastCursorFrame;              // -1: the next animation update converts its frame again
extern uint32_t cursorPicture[64 * 64];      // ARGB8888, the first cursor picture

// What the display device needs of the drawing context and the view tree,
// which install these when they exist; a missing one counts as absent.
struct DisplayDeviceHooks {
    bool (*drawingContextExists)() = nullptr;
    bool (*bindDrawingContext)(Renderdriver* driver) = nullptr;  // null unbinds
    void (*screenChanged)() = nullptr;                           // broadcast to the views
};
void setDisplayDeviceHooks(const DisplayDeviceHooks& hooks);

// A drawing context that keeps refusing new drivers ends the creation after
// this many attempts.
constexpr int MAX_DEVICE_ATTEMPTS = 3;

// True when a driver exists afterwards; false after the failure message.
bool videoCreateDevice();
// Deletes the cursor surfaces and the driver.
void videoDestroyDevice();
// Keeps the configured device when it was found at start, else takes the
// first 3D device, else the first device.
void checkDisplayDevice();
void fillDefaultCursorPicture();

// One value of the "Troubleshoot" subkey, which is never created; false when
// the subkey or value is missing or the value is not a 32-bit number.
bool readTroubleshootValue(const char* name, uint32_t* value);

// Clears the 16-bit destination, then copies or converts a 16- or 32-bit
// picture into it at position, cut to the destination on every side.
bool copyImageToSurface(const SurfaceDesc& destination, const SurfaceDesc& source, const int32_t position[2]);
