/*
 * Paints the caption aligned in the view. When a shadow font is set, it first draws the shadow at
 * its offset, then the text in the main font over it.
 */
#include "game/ui/IGStaticText.h"

#include "functional/framework/Trace.h"
#include "game/ui/PaintFunctions.h"

#include <cstring>

IGStaticText::IGStaticText(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGCaptionView(id, parent, rect, caption)
{
}

IGStaticText::~IGStaticText() = default;

void IGStaticText::setShadow(BitMapFont* shadow, int32_t offsetX, int32_t offsetY, uint32_t color)
{
    shadowFont = shadow;
    shadowOffset = {offsetX, offsetY};
    // The text colour is read now, so a later change to textColor does not reach the shadow.
    shadowColor = color != 0 ? color : textColor;
}

void IGStaticText::onPaint()
{
    TraceScope scope("IGStaticText::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    // With fitAsPath set, the shortened copy is what is measured and drawn. It must outlive text,
    // which points into it.
    const std::string shown = fitAsPath ? fitPathToWidth(caption, font, rect.width) : std::string();
    const char* text = fitAsPath ? shown.c_str() : caption.c_str();
    int32_t length = int32_t(std::strlen(text));
    Point<int> size;
    measureText(text, length, font, size);
    int32_t x = 0, y = 0;
    if (horizontalAlignment == 1)
        x = (rect.width - size.x) >> 1;
    else if (horizontalAlignment == 2)
        x = rect.width - size.x;
    if (verticalAlignment == 1)
        y = (rect.height - size.y) >> 1;
    else if (verticalAlignment == 2)
        y = rect.height - size.y;
    // The shadow is drawn before the text so that the text lies on top.
    if (shadowFont)
        textout(pc, {x + shadowOffset.x, y + shadowOffset.y}, text, length, shadowFont, uint16_t(shadowColor));
    textout(pc, {x, y}, text, length, font, uint16_t(textColor));
}
