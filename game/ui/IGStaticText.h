// A caption drawn in one colour and font, aligned in the view's rectangle,
// optionally over a shadow in a second font.
#pragma once

#include "game/ui/IGCaptionView.h"

class IGStaticText : public IGCaptionView {
public:
    IGStaticText(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGStaticText() override;

    void onPaint() override;
    // A colour of 0 gives the shadow the text colour the view has now.
    void setShadow(BitMapFont* shadowFont, int32_t offsetX, int32_t offsetY, uint32_t color);

    uint32_t textColor = 0xFFFF;
    int32_t horizontalAlignment = 0;  // 0 left, 1 centre, 2 right
    int32_t verticalAlignment = 1;    // 0 top, 1 centre, 2 bottom
    Point<int> shadowOffset{0, 0};
    BitMapFont* shadowFont = nullptr;
    uint32_t shadowColor = 0;
    // A path too wide for the rectangle shows its end (fitPathToWidth); the caption keeps it whole.
    bool fitAsPath = false;
};
