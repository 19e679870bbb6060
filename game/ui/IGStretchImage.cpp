#include "game/ui/IGStretchImage.h"

#include "functional/framework/Trace.h"

// Paints through IGImage's drawWith with colour 0xFFFF and its flag set. That is its only
// difference from the base image view.
IGStretchImage::IGStretchImage(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGImage(id, parent, rect, caption)
{
}

IGStretchImage::~IGStretchImage() = default;

void IGStretchImage::onPaint()
{
    TraceScope scope("IGStretchImage::onPaint");
    drawWith(0xFFFF, true);
}
