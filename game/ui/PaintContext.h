// What a view draws with: its clipped rectangle in its own coordinates, an
// offset added to picture and text positions, and the drawing context.
#pragma once

#include "functional/render/Rect.h"

#include <cstdint>

class InGamePainterEnvironment;

struct PaintContext {
    Rect rect;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    InGamePainterEnvironment* device = nullptr;
};
