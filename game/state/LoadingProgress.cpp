#include "game/state/LoadingProgress.h"

#include "functional/framework/Trace.h"
#include "functional/render/D3DDriver.h"
#include "game/mapview/LogoScreen.h"
#include "game/session/GameSession.h"

#include <algorithm>

namespace {

int lastStage = 0;
int lastTotal = 0;
int lastValue = 0;

constexpr float BarWidth = 296.0f;
constexpr int GlowStrips = 15;

// The frames of one loading pass differ only in the bar. While the back
// buffer still holds the last one (the same 3D driver, which counts every
// frame it presents, and screen, no frame presented since), only the bar's
// frame is drawn again: the same picture for a fraction of the work.
struct ShownFrame {
    Renderdriver* driver = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCursor = -1;
    double frameTime = 0;
};
ShownFrame shownFrame;

// When the driver presented its latest frame.
double lastFrameTime() { return frameTimes[(frameTimeCursor + FRAME_TIME_SLOTS - 1) % FRAME_TIME_SLOTS]; }

bool holdsLastFrame(const InGamePainterEnvironment& environment)
{
    const ShownFrame& s = shownFrame;
    return environment.accelerated && dynamic_cast<D3DDriver*>(environment.driver) &&
           s.driver == environment.driver && s.width == environment.displayWidth &&
           s.height == environment.displayHeight && s.frameCursor == frameTimeCursor &&
           s.frameTime == lastFrameTime();
}

} // namespace

std::vector<LoadingBarPiece> loadingBarPieces(int32_t screenWidth, int32_t screenHeight, int total, int value)
{
    std::vector<LoadingBarPiece> pieces;
    if (total <= 0)
        return pieces;
    const float x = float(screenWidth / 2 - 150), y = float(screenHeight / 2 + 250);
    pieces.push_back({FloatRect{x, y, 300, 20}, 0xfca0, true});
    const FloatRect bar{x + 2, y + 2, float(value) * BarWidth / float(total), 16};
    pieces.push_back({bar, 0xfa70, false});
    // Strips laid leftward from the bar's right end, each one pixel wider and
    // one step darker than the one to its right.
    float right = bar.x + bar.width;
    for (int i = 0; i < GlowStrips && right > bar.x; ++i) {
        const float left = right - float(i + 1);
        const float cut = std::max(left, bar.x);
        pieces.push_back({FloatRect{cut, bar.y, right - cut, bar.height}, uint16_t(0xffff - i * 0x1111), false});
        right = left;
    }
    return pieces;
}

void showLoadingProgress(int stage, int total, int value)
{
    TraceScope scope("showLoadingProgress");
    if (total <= 0)
        return;
    bool paint = false;
    const bool samePass = stage == lastStage && total == lastTotal;
    if (stage != lastStage) {
        paint = true;
        lastStage = stage;
    }
    if (total != lastTotal) {
        paint = true;
        lastTotal = total;
    }
    if (value == 0 || (int64_t(value) * 100 - int64_t(lastValue) * 100) / total != 0) {
        paint = true;
        lastValue = value;
    }
    InGamePainterEnvironment* environment = thePainterEnvironment;
    if (!paint || !environment)
        return;
    const std::vector<LoadingBarPiece> pieces =
        loadingBarPieces(environment->displayWidth, environment->displayHeight, total, value);
    const bool barOnly = samePass && value != 0 && holdsLastFrame(*environment);
    if (barOnly) {
        const FloatRect& frame = pieces.front().rect;
        drawLogoScreenPart(*environment, Rect{int32_t(frame.x), int32_t(frame.y), int32_t(frame.width),
                                              int32_t(frame.height)});
    } else {
        drawLogoScreen(*environment);
    }
    for (const LoadingBarPiece& piece : pieces) {
        if (piece.frame)
            environment->drawFrame(piece.rect, piece.colour);
        else
            environment->fillRect(piece.rect, piece.colour);
    }
    if (barOnly)
        environment->setClip(Rect{0, 0, environment->displayWidth, environment->displayHeight}, 0);
    shownFrame = ShownFrame{};
    if (Renderdriver* driver = environment->driver) {
        if (driver->cursorShown && driver->cursorSurface)
            driver->showCursor(true);
        driver->performSwap();
        // The swap may have rebuilt the device: the driver is read again.
        if (environment->driver == driver)
            shownFrame = ShownFrame{driver, environment->displayWidth, environment->displayHeight, frameTimeCursor,
                                    lastFrameTime()};
    }
}

void installLoadingProgress()
{
    GameSessionHooks hooks = gameSessionHooks();
    hooks.showLoadingProgress = showLoadingProgress;
    setGameSessionHooks(hooks);
}
