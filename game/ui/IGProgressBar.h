// A percentage shown as a filled part of the rectangle, in a colour or as
// the matching part of a picture: from the left or from the bottom.
#pragma once

#include "game/ui/IGCaptionView.h"

class IGImageResourceBase;

class IGProgressBar : public IGCaptionView {
public:
    IGProgressBar(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGProgressBar() override;

    uint32_t progress = 100;
    uint32_t fillColor = 0xFFFF;
    uint32_t secondColor = 0xFFFF;
    IGImageResourceBase* picture = nullptr;
};

class IGHProgressBar : public IGProgressBar {
public:
    using IGProgressBar::IGProgressBar;
    void onPaint() override;
};

class IGVProgressbar : public IGProgressBar {
public:
    using IGProgressBar::IGProgressBar;
    void onPaint() override;
};
