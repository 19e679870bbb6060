/*
 * Creates the single render driver from the configured candidate list and gives it a 64 x 64
 * cursor. videoCreateDevice unbinds the drawing context, destroys the old driver and surfaces,
 * tries the candidates in order until one is made, copies cursorPicture into the cursor surface
 * and then binds the context again. When the context refuses, the whole sequence repeats, up to
 * MAX_DEVICE_ATTEMPTS times. Hooks from setDisplayDeviceHooks replace the default binding to
 * thePainterEnvironment and are told when the screen changed. checkDisplayDevice repairs the
 * configured device identifier before creation, and copyImageToSurface is the pixel converter that
 * the mouse cursor shares.
 */
#include "game/main/DisplayDevice.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/fs/LittleEndian.h"
#include "functional/fs/StringTable.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/DDrawDriver.h"
#include "functional/render/DDrawNTDriver.h"
#include "functional/render/NullDriver.h"
#include "functional/window/FwWindow.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDeviceTable.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

Renderdriver* theRenderDriver = nullptr;
RenderSurface* cursorSurface = nullptr;
RenderSurface* cursorStagingSurface = nullptr;
int32_t lastCursorFrame = -1;
uint32_t cursorPicture[64 * 64];

namespace {

// Starts with every hook null; setDisplayDeviceHooks replaces all three at once.
DisplayDeviceHooks deviceHooks;

// The last settings field is true when refresh is -1. A null result lets the caller's loop try the
// next candidate.
Renderdriver* createCandidate(uint32_t code, platform::Window* window, const uint8_t* device)
{
    const Configuration& c = theConfiguration;
    DisplaySettings settings{int32_t(c.width), int32_t(c.height), int32_t(c.bitsPerPixel), c.refresh == -1};
    switch (code) {
    case DEVICE_NULL:
        return createNullDriver(window);
    case DEVICE_D3D:
        return createD3DDriver(window, device, settings, readTroubleshootValue);
    case DEVICE_DDRAW:
        return createDDrawDriver(window, device, settings);
    case DEVICE_DDRAW_NT:
        return DDrawNTDriver::createDDrawNTDriver(window, device, settings);
    default:
        return nullptr;  // no driver of this code is built
    }
}

// Without hooks the device binds the program's drawing context itself.
bool drawingContextExists()
{
    return deviceHooks.drawingContextExists ? deviceHooks.drawingContextExists() : thePainterEnvironment != nullptr;
}

// With no hook and no painter environment, there is nothing to bind, which counts as success.
// Otherwise the display size is set before init, so init sees the configured size.
bool bindDrawingContext(Renderdriver* driver)
{
    if (deviceHooks.bindDrawingContext)
        return deviceHooks.bindDrawingContext(driver);
    if (!thePainterEnvironment)
        return true;
    thePainterEnvironment->setDisplaySize(int32_t(theConfiguration.width), int32_t(theConfiguration.height));
    return thePainterEnvironment->init(driver);
}

bool sameId(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 16) == 0; }

constexpr uint8_t noDevice[16] = {};

// Groups of 8-4-4-8-8 hexadecimal digits, read as little-endian 32-, 16-, 16-, 32- and 32-bit
// values from bytes 0, 4, 6, 8 and 12.
std::string deviceIdText(const uint8_t* start)
{
    const std::span<const uint8_t> id(start, 16);
    char text[48];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%08x-%08x", readLE32(id, 0), unsigned(readLE16(id, 4)),
                  unsigned(readLE16(id, 6)), readLE32(id, 8), readLE32(id, 12));
    return text;
}

// A zero source mask means the channel is absent and avoids a division by zero. Worked case: red
// 0xFF0000 to 0xF800 maps 0xFF0000 to exactly 0xF800; 0x800000 gives 31868, and the mask leaves
// 0x7800.
uint32_t convertChannel(uint32_t pixel, uint32_t sourceMask, uint32_t destinationMask)
{
    if (!sourceMask)
        return 0;
    // Integer arithmetic: a full channel must come out exactly full.
    return uint32_t(uint64_t(pixel & sourceMask) * destinationMask / sourceMask) & destinationMask;
}

} // namespace

void setDisplayDeviceHooks(const DisplayDeviceHooks& hooks) { deviceHooks = hooks; }

// Opens the key without creating it; on false, *value is left untouched, so the caller's default
// stands.
bool readTroubleshootValue(const char* name, uint32_t* value)
{
    platform::RegistryKey key;
    if (!openEditorRegistryKey(key, "Troubleshoot", false))
        return false;
    platform::RegistryType type;
    uint32_t number = 0;
    uint32_t size = sizeof number;
    // Anything but a 32-bit number keeps the default.
    if (key.queryValue(name, &type, &number, &size) != platform::RegistryStatus::Ok || type != platform::RegistryType::Number32 ||
        size != sizeof number)
        return false;
    *value = number;
    return true;
}

// The surfaces are deleted before the driver that made them; every pointer is nulled, so calling
// this twice is harmless.
void videoDestroyDevice()
{
    delete cursorSurface;
    cursorSurface = nullptr;
    delete cursorStagingSurface;
    cursorStagingSurface = nullptr;
    delete theRenderDriver;
    theRenderDriver = nullptr;
}

bool videoCreateDevice()
{
    TraceScope scope("videoCreateDevice ()");
    // Null when there is no game or no window; the drivers and the message box then receive null.
    platform::Window* window = theGame && theGame->getWindow() ? theGame->getWindow()->getHandle() : nullptr;
    const Configuration& c = theConfiguration;
    for (int attempt = 0; attempt < MAX_DEVICE_ATTEMPTS; ++attempt) {
        // The context is unbound before the old driver is deleted, so it never holds a destroyed
        // driver.
        bool contextExists = drawingContextExists();
        if (contextExists)
            bindDrawingContext(nullptr);
        videoDestroyDevice();
        // An identifier equal to noDevice reaches the drivers as null.
        const uint8_t* device = sameId(c.device, noDevice) ? nullptr : c.device;
        logPrintf("Creating device %s.\n", deviceIdText(c.device).c_str());
        // At most 8 candidates are tried, and the loop stops at the first driver that is made.
        for (uint32_t i = 0; i < std::min<uint32_t>(c.candidateCount, 8) && !theRenderDriver; ++i)
            theRenderDriver = createCandidate(c.candidates[i], window, device);
        // No candidate is made: a retry would not help, so this goes straight to the failure
        // message.
        if (!theRenderDriver)
            break;

        cursorSurface = theRenderDriver->createSurface(64, 64, 1);
        SurfaceDesc desc;
        if (cursorSurface && cursorSurface->lock(&desc)) {
            // cursorPicture as 64 pixels of 4 bytes per row (pitch 256), 32 bits per pixel with
            // ARGB masks, copied at the origin.
            SurfaceDesc picture{64, 64, cursorPicture, 256, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
            const int32_t origin[2] = {0, 0};
            copyImageToSurface(desc, picture, origin);
            cursorSurface->unlock();
        }
        // -1 makes the next animation update convert its frame into the new surfaces.
        lastCursorFrame = -1;
        cursorStagingSurface = theRenderDriver->createSurface(64, 64, 3);
        // A driver without surfaces runs without a cursor picture.
        theRenderDriver->setCursorSurface(cursorSurface);
        theRenderDriver->setCursorVisible(true);

        // A refusal repeats the whole sequence; after the last attempt, the loop ends with the
        // refused driver still set.
        if (contextExists && !bindDrawingContext(theRenderDriver))
            continue;
        if (deviceHooks.screenChanged)
            deviceHooks.screenChanged();
        return true;
    }
    // The driver is set here only when the context refused every attempt. It is destroyed, so a
    // false result always leaves no driver.
    if (theRenderDriver) {
        logPrintf("4000 .video: The drawing context refused %d devices in a row.\n", MAX_DEVICE_ATTEMPTS);
        videoDestroyDevice();
    }
    // Copied one at a time: the table reader hands back one shared buffer.
    const std::string text = loadTableString(41050);
    const std::string caption = loadTableString(41006);
    platform::showMessageBox(window, text.c_str(), caption.c_str(), platform::MessageBoxIcon::Error);
    return false;
}

// Leaves the identifier as it is when it is in either list, or when the table has no device at
// all.
void checkDisplayDevice()
{
    Configuration& c = theConfiguration;
    const VideoDeviceTable& t = c.devices;
    if (findDirectDrawDevice(t, c.device) >= 0 || isDirect3DDevice(t, c.device))
        return;
    const uint8_t* first = t.direct3DCount > 0     ? t.direct3DGuids[0]
                           : t.directDrawCount > 0 ? t.directDrawGuids[0]
                                                   : nullptr;
    if (!first)
        return;
    // Sixteen zero bytes are no choice, not a choice that failed.
    if (!sameId(c.device, noDevice))
        logPrintf("3000 .config: The value video.device, %s, is no device of this machine; the first device, %s, "
                  "is used.\n",
                  deviceIdText(c.device).c_str(), deviceIdText(first).c_str());
    std::memcpy(c.device, first, 16);
}

void fillDefaultCursorPicture()
{
    // Every one of the 4096 pixels gets the same value.
    std::fill(std::begin(cursorPicture), std::end(cursorPicture), 0xFFFF00FFu);
}

// The destination is cleared before the source is checked, so a bad source returns false over a
// cleared surface.
bool copyImageToSurface(const SurfaceDesc& destination, const SurfaceDesc& source, const int32_t position[2])
{
    if (destination.bitsPerPixel != 16 || !destination.pixels)
        return false;
    auto* out = static_cast<uint8_t*>(destination.pixels);
    for (int32_t row = 0; row < destination.height; ++row)
        std::memset(out + intptr_t(row) * destination.pitch, 0, size_t(std::max(destination.width, 0)) * 2);
    if ((source.bitsPerPixel != 16 && source.bitsPerPixel != 32) || !source.pixels)
        return false;
    // 64-bit arithmetic keeps y + source.height from overflowing. Clipping example: x = -10, both
    // widths 64: columns 0 to 53 are written from source columns 10 to 63.
    const int64_t x = position[0];
    const int64_t y = position[1];
    const int32_t firstRow = int32_t(std::max<int64_t>(0, y));
    const int32_t endRow = int32_t(std::min<int64_t>(destination.height, y + source.height));
    const int32_t firstColumn = int32_t(std::max<int64_t>(0, x));
    const int32_t endColumn = int32_t(std::min<int64_t>(destination.width, x + source.width));
    auto* in = static_cast<const uint8_t*>(source.pixels);
    for (int32_t row = firstRow; row < endRow; ++row) {
        auto* target = reinterpret_cast<uint16_t*>(out + intptr_t(row) * destination.pitch);
        const uint8_t* sourceRow = in + intptr_t(row - y) * source.pitch;
        for (int32_t column = firstColumn; column < endColumn; ++column) {
            int64_t sourceColumn = column - x;
            // A 16-bit source is copied word for word, with no mask conversion.
            if (source.bitsPerPixel == 16) {
                target[column] = reinterpret_cast<const uint16_t*>(sourceRow)[sourceColumn];
            } else {
                uint32_t p = reinterpret_cast<const uint32_t*>(sourceRow)[sourceColumn];
                // The channel masks do not overlap, so the sum equals a bitwise OR of the
                // converted channels.
                target[column] = uint16_t(convertChannel(p, source.redMask, destination.redMask) +
                                          convertChannel(p, source.greenMask, destination.greenMask) +
                                          convertChannel(p, source.blueMask, destination.blueMask) +
                                          convertChannel(p, source.alphaMask, destination.alphaMask));
            }
        }
    }
    return true;
}
