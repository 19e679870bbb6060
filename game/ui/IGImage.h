// A picture at the view's top-left corner in its own size; IGAlphaImage draws
// it with a transparency that can fade by animation (the root of dialogs).
#pragma once

#include "game/ui/IGCaptionView.h"

class IGImageResourceBase;

class IGImage : public IGCaptionView {
public:
    IGImage(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGImage() override;

    void onPaint() override;
    IGImageResourceBase* setImage(IGImageResourceBase* picture) { return image = picture; }

    IGImageResourceBase* image = nullptr;

protected:
    // Whole picture at the top-left corner, in its own size or scaled to the view.
    void drawWith(uint16_t color, bool scaledToView = false);
};

class IGAlphaImage : public IGImage {
public:
    IGAlphaImage(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGAlphaImage() override;

    void onAnimate(int32_t steps, int32_t value) override;
    void onPaint() override;

    float alpha = 1.0f;
    float fadeSpeed = 0.0f;
};
