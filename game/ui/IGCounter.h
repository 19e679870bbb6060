// A whole number shown as a row of digit glyphs that roll like the wheels of
// a mechanical counter, each digit with optional plus and minus buttons.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <cstdint>

class IGImageResourceBase;

class IGCounter : public IGCaptionView {
public:
    IGCounter(int32_t id, IGViewBase* parent, const Rect& rect, int32_t value, const Point<int>& digitsOrigin,
              int32_t digitCount);
    ~IGCounter() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onAnimate(int32_t steps, int32_t userValue) override;
    void onPaint() override;

    void setValue(int32_t newValue, bool atOnce);
    void setRange(int32_t newMinimum, int32_t newMaximum);
    void setDigitCount(int32_t n);
    void setFontImage(const char* fileName);
    void setButtonImages(IGImageResourceBase* plusStandard, IGImageResourceBase* plusPressed,
                         IGImageResourceBase* minusStandard, IGImageResourceBase* minusPressed);
    void showButtons(bool show);

    void resetDigits();
    void stepDigits(int32_t steps);
    void layoutButtons();
    static int32_t glyphIndex(int32_t state);
    static int32_t watchGlyphIndex(int32_t state);

    bool watchMode = false;
    bool rolling = true;
    int32_t maximum = 999;
    int32_t minimum = 0;
    int32_t shownDigits[10] = {};
    int32_t value = 0;
    int32_t digitCount = 0;
    Point<int> digitsOrigin{0, 0};
    int32_t glyphWidth = 0;
    int32_t glyphHeight = 0;
    IGImageResourceBase* backgroundImage = nullptr;
    IGImageResourceBase* digitImage = nullptr;

private:
    int32_t clamp(int32_t v) const;
    // The digit states that show v: its rightmost digitCount digits.
    void targetDigits(int32_t v, int32_t out[10]) const;
};
