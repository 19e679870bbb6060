/*
 * Paints a percentage bar. The horizontal kind fills from the left and the vertical kind from the
 * bottom. Each uses the same-sized part of the picture when one is set, and a flat fill in
 * fillColor otherwise.
 */
#include "game/ui/IGProgressBar.h"

#include "functional/framework/Trace.h"
#include "game/ui/PaintFunctions.h"

IGProgressBar::IGProgressBar(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGCaptionView(id, parent, rect, caption)
{
}

IGProgressBar::~IGProgressBar() = default;

void IGHProgressBar::onPaint()
{
    TraceScope scope("IGHProgressBar::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    // The sum is done unsigned: progress 50 on a width of 120 gives 6000 / 100 = 60 pixels filled.
    int32_t f = int32_t(progress * uint32_t(rect.width) / 100u);
    if (picture)
        drawImage(pc, {0, 0}, picture, Rect{0, 0, f, rect.height});
    else
        fillRect(pc, {0, 0, f, rect.height}, uint16_t(fillColor));
}

void IGVProgressbar::onPaint()
{
    TraceScope scope("IGVProgressbar::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    int32_t f = int32_t(progress * uint32_t(rect.height) / 100u);
    // The bar grows upward with its top at rect.height - f, while the picture part is always cut
    // from the picture's top rows.
    if (picture)
        drawImage(pc, {0, rect.height - f}, picture, Rect{0, 0, rect.width, f});
    else
        fillRect(pc, {0, rect.height - f, rect.width, f}, uint16_t(fillColor));
}
