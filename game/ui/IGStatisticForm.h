// A view for statistics curves over a canvas picture of its own size: it
// tells its parent when the mouse comes onto a point of a visible curve (14)
// and ticks ten times a second (15).
#pragma once

#include "game/ui/IGCaptionView.h"

#include <cstdint>

class IGOwnerImageResource;

struct StatisticCurve {
    Point<int> points[10] = {};
    bool visible = false;
    int32_t lastPoint = 6;  // points 0 to lastPoint count
};

class IGStatisticForm : public IGCaptionView {
public:
    IGStatisticForm(int32_t id, IGViewBase* parent, const Rect& rect);
    ~IGStatisticForm() override;

    void onAnimate(int32_t steps, int32_t userValue) override;
    void onPaint() override;
    bool onMove(const Point<int>& p) override;

    void resetCurves();
    void clearCanvas();

    StatisticCurve curves[10];
    IGOwnerImageResource* canvas = nullptr;
    int32_t hoveredCurve = -1;
    int32_t hoveredPoint = -1;
};
