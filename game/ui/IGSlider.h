// The one slider and scroll bar: a track with a thumb and optional arrows;
// drags map the pointer onto the value range, presses beside the thumb step
// and repeat. Changes go to the parent as value * 65536 (+1 at the end of a drag).
#pragma once

#include "game/ui/IGCaptionView.h"

class IGImageResourceBase;

class IGSlider : public IGCaptionView {
public:
    IGSlider(int32_t id, IGViewBase* parent, const Rect& rect, bool vertical, const std::string& caption);
    ~IGSlider() override;

    void onAnimate(int32_t steps, int32_t step) override;
    void onPaint() override;
    bool onDrag(const Point<int>& p) override;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;

    void setThumbImage(IGImageResourceBase* image);
    void setArrowLeftImage(IGImageResourceBase* image);
    void setArrowRightImage(IGImageResourceBase* image);
    int32_t getThumbStart() const;
    int32_t getThumbEnd() const { return getThumbStart() + thumbLength; }

    int32_t min = 0;
    int32_t max = 100;
    int32_t value = 0;
    int32_t grabOffset = -1;
    int32_t thumbLength = 10;
    int32_t halfThumbLength = 5;
    int32_t firstArrowLength = 0;
    int32_t secondArrowLength = 0;
    IGImageResourceBase* thumbImage = nullptr;
    IGImageResourceBase* slotImage = nullptr;
    IGImageResourceBase* firstArrowImage = nullptr;
    IGImageResourceBase* secondArrowImage = nullptr;
    bool showSlot = true;
    bool vertical;
    bool showArrows = false;
    int32_t pageStep = 10;
    int32_t arrowStep = 1;

private:
    int32_t along(const Point<int>& p) const { return vertical ? p.y : p.x; }
    int32_t length() const { return vertical ? rect.height : rect.width; }
    int32_t clampValue(int64_t v) const;
    void setFromPointer(const Point<int>& p, int32_t low);
    int32_t imageLength(IGImageResourceBase* image) const;
};

// Shared by every slider: the steps still to wait before a held press repeats.
extern int32_t sliderRepeatCountdown;
