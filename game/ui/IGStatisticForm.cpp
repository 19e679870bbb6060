/*
 * Implements the statistics view. It owns a canvas image the size of the view, which it clears and
 * paints whole. Every mouse move hit-tests the points of the visible curves. Notification 14 goes
 * out when the hovered point changes, and 15 on each animation step.
 */
#include "game/ui/IGStatisticForm.h"

#include "functional/framework/Trace.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/PaintFunctions.h"

#include <algorithm>
#include <cstring>

IGStatisticForm::IGStatisticForm(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, "")
{
    // The canvas is still null here, so the clear inside resetCurves does nothing. The canvas is
    // cleared again once it is opened.
    resetCurves();
    canvas = new (TRACKED("IGStatisticForm::IGStatisticForm IGOwnerImageResource")) IGOwnerImageResource();
    // The canvas takes the view's size at construction.
    canvas->open(rect.width, rect.height);
    clearCanvas();
    beginAnimate(10, 0);
}

IGStatisticForm::~IGStatisticForm()
{
    delete canvas;
}

void IGStatisticForm::resetCurves()
{
    clearCanvas();
    for (StatisticCurve& c : curves) {
        c.visible = false;
        c.lastPoint = 6;
    }
}

void IGStatisticForm::clearCanvas()
{
    if (canvas && canvas->pixels)
        std::memset(canvas->pixels, 0, size_t(canvas->width) * size_t(canvas->height) * sizeof(uint16_t));
}

bool IGStatisticForm::onMove(const Point<int>& p)
{
    const int32_t oldCurve = hoveredCurve, oldPoint = hoveredPoint;
    // Cleared first, so moving off every point leaves both at -1 without a notification.
    hoveredCurve = hoveredPoint = -1;
    for (int32_t c = 0; c < 10; ++c) {
        if (!curves[c].visible)
            continue;
        // A slot holds ten points, whatever its last point says.
        const int32_t last = std::min(curves[c].lastPoint, 9);
        for (int32_t i = 0; i <= last; ++i) {
            const Point<int>& q = curves[c].points[i];
            // The bounds are strict, so a point is hit within 5 pixels each way, an 11 x 11 box.
            if (q.x - 6 < p.x && p.x < q.x + 6 && q.y - 6 < p.y && p.y < q.y + 6) {
                hoveredCurve = c;
                hoveredPoint = i;
                if (c != oldCurve || i != oldPoint)
                    notify(14);
                // When boxes overlap, the earlier curve and the lower point win.
                return true;
            }
        }
    }
    return true;
}

void IGStatisticForm::onAnimate(int32_t steps, int32_t)
{
    for (int32_t i = 0; i < steps; ++i)
        if (!notifyAlive(15))
            return;
}

void IGStatisticForm::onPaint()
{
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    if (canvas)
        drawImage(pc, {0, 0}, canvas, {0, 0, canvas->width, canvas->height});
}
