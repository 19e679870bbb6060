/*
 * Advances the mouse animation and, when the frame has changed, loads image "rscursor" with the
 * frame number minus one in four hexadecimal digits. The image is converted at its offset into the
 * staging surface, and the driver copies it into the cursor surface. lastCursorFrame skips the
 * work for a frame that is already shown. centerMouseCursor moves the pointer to the window's
 * centre and posts event 3 with the packed position.
 */
#include "game/main/MouseCursor.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/render/DataCache.h"
#include "functional/render/Renderdriver.h"
#include "functional/window/FwWindow.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDevice.h"
#include "game/ui/MouseAnimation.h"
#include "platform/Window.h"

#include <cstdio>

// Uses the animation's current time.
void updateMouseAnimation() { updateMouseAnimation(mouseAnimationNow()); }

void updateMouseAnimation(double now)
{
    stepMouseAnimation(now);
    const MouseAnimationState& s = mouseAnimationState;
    // Without a staging surface, each call logs and returns before recording the frame.
    if (!cursorStagingSurface) {
        logPrintf("4000 .mouseanimation: Could not update mouse animation; no surface available.\n");
        return;
    }
    if (int32_t(s.frame) == lastCursorFrame)
        return;
    char name[24];
    // Frame 1 loads "rscursor0000".
    std::snprintf(name, sizeof name, "rscursor%04x", s.frame - 1);
    ImageDataCacheNode* image = theDataCache().loadImage(name);
    // A damaged frame (no entry, no pixels) leaves the cursor as it was.
    if (image && image->surface.pixels && image->surface.width > 0 && image->surface.height > 0) {
        SurfaceDesc staging;
        if (cursorStagingSurface->lock(&staging)) {
            const int32_t position[2] = {image->offsetX, image->offsetY};
            copyImageToSurface(staging, image->surface, position);
            cursorStagingSurface->unlock();
        }
        if (theRenderDriver && cursorSurface)
            theRenderDriver->copySurface(cursorSurface, cursorStagingSurface);
    }
    // The frame is recorded even when its image is damaged, so it is not loaded again until the
    // frame changes.
    lastCursorFrame = int32_t(s.frame);
}

void centerMouseCursor()
{
    // Does nothing when refresh is -1 or there is no game window.
    if (theConfiguration.refresh == -1 || !theGame || !theGame->getWindow())
        return;
    FwWindow* window = theGame->getWindow();
    FwRect screen;
    window->getScreenRect(screen);
    int32_t x = screen.x + int32_t(theConfiguration.width / 2);
    int32_t y = screen.y + int32_t(theConfiguration.height / 2);
    if (platform::Window* handle = window->getHandle())
        handle->warpCursor(x - screen.x, y - screen.y);
    // The offsets are half the configured size, packed x low and y high: 640 x 480 gives 320 | 240
    // << 16.
    theGame->postEvent(window->getEventSource(), 3,
                       int32_t((uint32_t(x - screen.x) & 0xFFFF) | (uint32_t(y - screen.y) << 16)));
}
