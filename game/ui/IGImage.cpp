/*
 * Draws a view's picture through the paint device, either in the picture's own size or stretched
 * to the view, tinted with a 16-bit colour. IGAlphaImage moves a float alpha by fadeSpeed on each
 * animation step and turns it into that colour. Drawing stops when there is no picture or no
 * device.
 */
#include "game/ui/IGImage.h"

#include "functional/framework/Trace.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/PaintFunctions.h"

IGImage::IGImage(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGCaptionView(id, parent, rect, caption)
{
}

IGImage::~IGImage() = default;

void IGImage::drawWith(uint16_t color, bool scaledToView)
{
    if (!image)
        return;
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    if (!pc.device)
        return;
    SurfaceDesc desc;
    image->getInfo(desc);
    // The source rectangle always covers the whole picture; only the target size changes.
    int32_t w = scaledToView ? rect.width : desc.width, h = scaledToView ? rect.height : desc.height;
    pc.device->drawImage(FloatRect{float(pc.offsetX), float(pc.offsetY), float(w), float(h)}, IMAGE_KIND_UI, image->id, desc,
                         Rect{0, 0, desc.width, desc.height}, color);
}

void IGImage::onPaint()
{
    TraceScope scope("IGImage::onPaint");
    drawWith(0xFFFF);
}

IGAlphaImage::IGAlphaImage(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGImage(id, parent, rect, caption)
{
}

IGAlphaImage::~IGAlphaImage() = default;

void IGAlphaImage::onAnimate(int32_t steps, int32_t)
{
    TraceScope scope("IGAlphaImage::onAnimate");
    // The sign of fadeSpeed sets the direction. Reaching either bound clamps alpha and ends the
    // animation.
    alpha += float(steps) * fadeSpeed;
    if (alpha > 1.0f) {
        alpha = 1.0f;
        endAnimate();
    }
    if (alpha < 0.0f) {
        alpha = 0.0f;
        endAnimate();
    }
}

void IGAlphaImage::onPaint()
{
    TraceScope scope("IGAlphaImage::onPaint");
    // Example: alpha 1.0 gives 15, so the colour is 0xFFFF; alpha 0.5 truncates to 7, giving
    // 0x7777.
    int32_t a = int32_t(alpha * 15.0f);
    drawWith(uint16_t(a * 0x1111));
}
