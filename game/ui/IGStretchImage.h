// A picture scaled to fill the whole view.
#pragma once

#include "game/ui/IGImage.h"

class IGStretchImage : public IGImage {
public:
    IGStretchImage(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGStretchImage() override;

    void onPaint() override;
};
