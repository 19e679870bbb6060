#include "game/state/LoadingProgress.h"

#include "functional/framework/Trace.h"
#include "game/mapview/LogoScreen.h"
#include "game/session/GameSession.h"

#include <algorithm>

namespace {

int lastStage = 0;
int lastTotal = 0;
int lastValue = 0;

constexpr float BarWidth = 296.0f;
constexpr int GlowStrips = 15;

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
    drawLogoScreen(*environment);
    for (const LoadingBarPiece& piece :
         loadingBarPieces(environment->displayWidth, environment->displayHeight, total, value)) {
        if (piece.frame)
            environment->drawFrame(piece.rect, piece.colour);
        else
            environment->fillRect(piece.rect, piece.colour);
    }
    if (Renderdriver* driver = environment->driver) {
        if (driver->cursorShown && driver->cursorSurface)
            driver->showCursor(true);
        driver->performSwap();
    }
}

void installLoadingProgress()
{
    GameSessionHooks hooks = gameSessionHooks();
    hooks.showLoadingProgress = showLoadingProgress;
    setGameSessionHooks(hooks);
}
