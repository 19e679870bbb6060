/*
 * Sets up the painter's view transform and runs one frame of drawing. paint reads the local
 * player's current effect, refreshes the daylight once per frame number, then draws the map layer
 * (or clears the view), the object layer, the blocked footprint, the selection frame and the frame
 * rate, in that order. setViewport rebuilds the transform at once, but setScale and setZoom only
 * store their values, so updateTransform must run after them before any drawing or point
 * conversion. The constructor installs a segment-preview hook that lets tools set this painter's
 * placing mask, mode and flags, and requestWaterFrame raises the shared water flag only when the
 * time enters a new water step.
 */
#include "game/mapview/InGamePainter.h"

#include "functional/framework/FwTimeProvider.h"
#include "functional/framework/Trace.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/random/CRandom.h"
#include "functional/render/D3DDriver.h"
#include "game/core/ConsoleFlags.h"
#include "game/mapview/DayLight.h"
#include "game/mapview/DisplayProperties.h"
#include "game/session/GameSession.h"
#include "game/ui/FontCache.h"
#include "game/ui/PaintFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>

// A 128 by 128 picture of 16-bit pixels; the terrain layer wraps it as an ARGB4444 texture under
// the water image key.
uint16_t waterPixels[128 * 128];
// The terrain overlay divides this by 4 to seed the variant of class 2 transitions at detail level
// 2 and above, so those variants change once every four generations.
uint32_t waterGeneration = 0;
// While set, overlayTexture treats the water texture as renewed and flushes the collected overlays
// before reloading it.
bool waterFramePending = false;

namespace {

// The water step the last request fell in.
int64_t lastWaterStep = INT64_MIN;

// The clock used by now() when no wallClock has been set.
double constantClock()
{
    return constantTimeProvider.getTime();
}

// Road and Wall set both the mask and a 1 by 1 placing mode, Footprint sets only the mask, and
// WallEnd sets only the mode. Wall turns the margin on and clears the blocked flag, Road and
// WallEnd turn the margin off, and Blocked only raises the blocked flag. rows must hold 32 words,
// because setPlacingObject copies the whole mask.
void showSegmentPreview(InGamePainter* painter, SegmentPreview what, const uint32_t* rows)
{
    if (what == SegmentPreview::Road || what == SegmentPreview::Wall || what == SegmentPreview::Footprint)
        painter->setPlacingObject(rows);
    if (what == SegmentPreview::Road || what == SegmentPreview::Wall || what == SegmentPreview::WallEnd)
        painter->setPlacingMode(1, 1);
    if (what == SegmentPreview::Wall)
        painter->paintFlags = (painter->paintFlags | PAINT_FOOTPRINT_MARGIN) & ~PAINT_PLACING_BLOCKED;
    else if (what == SegmentPreview::Road || what == SegmentPreview::WallEnd)
        painter->paintFlags &= ~PAINT_FOOTPRINT_MARGIN;
    else if (what == SegmentPreview::Blocked)
        painter->paintFlags |= PAINT_PLACING_BLOCKED;
}

} // namespace

void requestWaterFrame(double now)
{
    // For example, now = 2.35 s gives step 23 and so does 2.39 s, so the second call changes
    // nothing; at 2.40 s the step is 24 and the flag is raised. Because the start value is
    // INT64_MIN, the first call always raises it.
    const auto step = int64_t(std::floor(now * WATER_STEPS_PER_SECOND));
    if (step != lastWaterStep)
        waterFramePending = true;
    // The step is stored even when it is unchanged, so the flag is raised at most once per step.
    lastWaterStep = step;
}

InGamePainter::InGamePainter()
{
    // Builds the transforms from the defaults (scale 1, zoom 0.5, centre and camera at 0), so
    // toMap and toScreen are usable before any viewport is set.
    updateTransform();
    // Road and wall segments show their runs on whichever painter their tool hands them.
    GameSessionHooks hooks = gameSessionHooks();
    hooks.showSegmentPreview = showSegmentPreview;
    setGameSessionHooks(hooks);
}

double InGamePainter::now() const
{
    return (wallClock ? wallClock : constantClock)();
}

// The centre is the viewport's midpoint; for {10, 20, 800, 600} it is (410, 320).
void InGamePainter::setViewport(const Rect& r)
{
    viewport = r;
    viewCentre[0] = float(r.x) + float(r.width) * 0.5f;
    viewCentre[1] = float(r.y) + float(r.height) * 0.5f;
    updateTransform();
}

void InGamePainter::setScale(float sx, float sy)
{
    // Does not rebuild the transform; callers run updateTransform afterwards.
    viewScale[0] = sx;
    viewScale[1] = sy;
}

void InGamePainter::setZoom(float z)
{
    zoom = z;
}

void InGamePainter::setSession(GameSession* session)
{
    // A null session clears the map store too, so the layers that need a session are skipped.
    gameSession = session;
    mapStore = session ? &session->mapStore : nullptr;
}

void InGamePainter::hilite(int32_t x, int32_t y)
{
    hiliteCell[0] = x;
    hiliteCell[1] = y;
}

void InGamePainter::setPlacingObject(const uint32_t rows[32])
{
    // Always copies the full 32 rows, one bit per footprint column.
    std::memcpy(placingMask, rows, sizeof(placingMask));
}

void InGamePainter::setPlacingMode(int32_t width, int32_t height)
{
    placingSize[0] = width;
    placingSize[1] = height;
}

void InGamePainter::updateTransform()
{
    // screen = map * f + (centre - camera * f), which puts the camera's map point at the view
    // centre. With f = 0.5, centre 400 and camera 1000, map x 1000 maps to 400; the inverse gives
    // 400 * 2 + (1000 - 800) = 1000. The inverse divides by f and g, so scale and zoom must be
    // nonzero.
    const float f = viewScale[0] * zoom;
    const float g = viewScale[1] * zoom;
    const float m[6] = {f, 0, 0, g, viewCentre[0] - camera[0] * f, viewCentre[1] - camera[1] * g};
    const float i[6] = {1 / f, 0, 0, 1 / g, camera[0] - viewCentre[0] / f, camera[1] - viewCentre[1] / g};
    std::memcpy(mapToScreen, m, sizeof(m));
    std::memcpy(screenToMap, i, sizeof(i));
}

void InGamePainter::toScreen(float x, float y, float& sx, float& sy) const
{
    // The six floats are a 2x3 affine matrix, columns (m0, m1), (m2, m3) and translation (m4, m5);
    // the terms m1 and m2 are zero in the transforms updateTransform builds.
    const float* m = mapToScreen;
    sx = m[0] * x + m[2] * y + m[4];
    sy = m[1] * x + m[3] * y + m[5];
}

void InGamePainter::toMap(float x, float y, float& mx, float& my) const
{
    const float* m = screenToMap;
    mx = m[0] * x + m[2] * y + m[4];
    my = m[1] * x + m[3] * y + m[5];
}

void InGamePainter::clearView()
{
    // Covers a rectangle of the viewport's size placed at the origin, not at the viewport's own
    // position.
    paintDevice->fillRect(FloatRect{0, 0, float(viewport.width), float(viewport.height)}, 0xF000);
}

void formatFrameRate(char out[100], double average, double current)
{
    // Truncates toward zero rather than rounding: 59.947 becomes 5994, which prints as "59.94".
    const int32_t a = int32_t(average * 100.0);
    const int32_t c = int32_t(current * 100.0);
    std::snprintf(out, 100, "%d.%02u / %d.%02u", a / 100, unsigned(a % 100), c / 100, unsigned(c % 100));
}

void InGamePainter::drawFrameRate()
{
    char text[100];
    formatFrameRate(text, getAverageFrameRate(), getCurrentFrameRate());
    PaintContext pc;
    pc.rect = Rect{0, 0, viewport.width, viewport.height};
    pc.device = paintDevice;
    // The text starts 100 pixels down, in a clip rectangle of the viewport's size placed at the
    // origin.
    textout(pc, Point<int>{0, 100}, text, int32_t(std::strlen(text)), defaultFont, 0xFFFF);
}

void InGamePainter::paint()
{
    TraceScope scope("InGamePainter::paint");
    if (!paintDevice)
        return;
    // The count covers one frame only; each drawing path adds its own primitives to it.
    quadsSubmitted = 0;
    paintDevice->setClip(viewport, CLIP_BILINEAR | CLIP_VIEWPORT);
    // Without a local player or a map, currentEffect keeps its value from the previous frame.
    if (gameSession && gameSession->myPlayerId != NoPlayer && mapStore) {
        std::list<PlayerEffect> effects;
        const double time = gameSession->gameClock ? gameSession->gameClock->getTime() : 0.0;
        mapStore->getCurrentPlayerEffects(gameSession->myPlayerId, time, effects);
        // Only the first listed effect is used; kind 0 means no effect.
        if (effects.empty())
            currentEffect.kind = 0;
        else
            currentEffect = effects.front();
    }
    // The daylight is updated at most once per frame number, however often paint runs.
    if (currentFrame != dayLight.frame) {
        updateDaylight(paintDevice->frameTime);
        dayLight.frame = currentFrame;
    }
    // Kinds 1 to 3 replace this frame's daylight colour. Kind 4 adds 0 to 29 map pixels to each
    // camera coordinate and rebuilds the transform, so the layers below draw with the moved view.
    switch (currentEffect.kind) {
    case 1: dayLight.colour = 0xFFFF95D2; break;
    case 2: dayLight.colour = 0xFFFFD940; break;
    case 3: dayLight.colour = 0xFF95FFA8; break;
    case 4: {
        camera[0] += float(crtRand() % 30);
        camera[1] += float(crtRand() % 30);
        updateTransform();
        break;
    }
    default: break;
    }
    // Sprites take the daylight colour and pulse colour chosen above.
    paintDevice->spriteLight = dayLight.colour;
    paintDevice->spritePulse = dayLight.pulseColour;
    if (gameSession && flagMapLayer)
        drawMapLayer();
    else
        clearView();
    // The cloud layer draws nothing.
    if (gameSession && flagObjectLayer)
        drawObjectLayer();
    // Runs after the object layer so that the blocked cells the map layer collected are drawn over
    // the objects.
    drawBlockedFootprint();
    if (flagFeatureLayer)
        drawSelectionFrame();
    if (flagShowFPS)
        drawFrameRate();
}
