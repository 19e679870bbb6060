// A push button that draws a picture and an overlay picture over it, the
// same in every button state; only the "CoolImage" control type makes it.
#pragma once

#include "game/ui/IGButton.h"

class IGImageResourceBase;

class IGCoolImage : public IGButton {
public:
    IGCoolImage(int32_t id, IGViewBase* parent, const Rect& rect);
    ~IGCoolImage() override;

    void onPaint() override;

    IGImageResourceBase* standardPicture = nullptr;  // borrowed from the picture cache
    IGImageResourceBase* overlayPicture = nullptr;
};
