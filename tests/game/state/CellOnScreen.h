// The screen point over the middle of a map cell, as a mouse event names it.
#pragma once

#include "game/mapview/AnimationSlot.h"
#include "game/mapview/InGamePainter.h"
#include "game/core/Point.h"

#include <cmath>
#include <cstdint>

inline Point<int> screenOfCell(const InGamePainter& painter, int x, int y)
{
    float pixel[2];
    cellToMapPixel(pixel, float(x), float(y));
    float sx, sy;
    painter.toScreen(pixel[0] + 0.5f, pixel[1] + 16.5f, sx, sy);
    return {int32_t(std::lround(sx)), int32_t(std::lround(sy))};
}
