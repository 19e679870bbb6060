/*
 * Shows a clamped whole number as a row of rolling digit glyphs, with one plus and one minus
 * button per digit. Each position keeps a state in shownDigits: a multiple of ten is a resting
 * digit, and units 1 to 3 are in-between frames. setValue and the buttons change value, and
 * onAnimate steps the shown states towards that value's digits, clearing rolling once every digit
 * has settled. onPaint maps states to glyphs of the strip loaded by setFontImage, which also sizes
 * the glyphs and places the buttons.
 */
#include "game/ui/IGCounter.h"

#include "functional/framework/Trace.h"
#include "functional/render/SurfaceDesc.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"

#include <algorithm>
#include <cstdio>

IGCounter::IGCounter(int32_t id, IGViewBase* parent, const Rect& rect, int32_t initialValue,
                     const Point<int>& origin, int32_t count)
    : IGCaptionView(id, parent, rect, "")
{
    value = initialValue;
    digitsOrigin = origin;
    // The range is set before the digit count, so value is clamped before the shown digits are
    // taken from it.
    setRange(0, 999);
    setDigitCount(count);
    // Plus buttons get ids 0 to digitCount-1 and minus buttons 10+k; onNotify, layoutButtons and
    // showButtons find them by these ids.
    for (int32_t k = 0; k < digitCount; ++k)
        new (TRACKED("IGCounter::IGCounter IGCoolButton")) IGCoolButton(k, this, {0, 0, 17, 17}, "");
    for (int32_t k = 0; k < digitCount; ++k)
        new (TRACKED("IGCounter::IGCounter IGCoolButton")) IGCoolButton(10 + k, this, {0, 0, 17, 17}, "");
    showButtons(false);
    restartAnimate(15);
}

IGCounter::~IGCounter() = default;

// With minimum above maximum every value becomes maximum.
int32_t IGCounter::clamp(int32_t v) const
{
    v = std::max(v, minimum);
    return std::min(v, maximum);
}

void IGCounter::setValue(int32_t newValue, bool atOnce)
{
    value = clamp(newValue);
    // atOnce snaps the shown digits; otherwise they roll there on later animation ticks.
    if (atOnce)
        resetDigits();
    rolling = true;
}

void IGCounter::setRange(int32_t newMinimum, int32_t newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    setValue(value, false);
}

void IGCounter::setDigitCount(int32_t n)
{
    digitCount = std::clamp(n, 0, 10);
    resetDigits();
    rolling = true;
}

void IGCounter::targetDigits(int32_t v, int32_t out[10]) const
{
    // A minus sign takes no position: the rightmost digits of the magnitude show.
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    const char* digits = text[0] == '-' ? text + 1 : text;
    const int32_t len = int32_t(std::char_traits<char>::length(digits));
    for (int32_t k = 0; k < 10; ++k)
        out[k] = 0;
    // Digits fill from the right and leading positions stay 0: with 3 digits, 42 gives {0, 40, 20}
    // and 12345 gives {30, 40, 50}.
    for (int32_t k = digitCount - 1, i = len - 1; k >= 0 && i >= 0; --k, --i)
        out[k] = 10 * (digits[i] - '0');
}

void IGCounter::resetDigits()
{
    targetDigits(value, shownDigits);
}

void IGCounter::stepDigits(int32_t steps)
{
    int32_t target[10];
    targetDigits(value, target);
    for (int32_t n = 0; n < steps; ++n) {
        bool moved = false;
        for (int32_t k = 0; k < digitCount; ++k) {
            const int32_t s = shownDigits[k], t = target[k];
            if (s == t)
                continue;
            moved = true;
            int32_t next;
            // Each digit takes the shorter way round the ring of states 0 to 93, and a gap of
            // exactly 50 goes down. Forward it runs 10, 11, 12, 13, 20, and 93 wraps to 0.
            // Backward it runs 20, 13, 12, 11, 10, and 0 wraps to 93. So 90 to 0 takes four
            // forward steps.
            if ((s < t && t - s < 50) || s - t > 50) {
                next = s + 1;
                if (next % 10 == 4)
                    next = s + 7;
                if (next >= 100)
                    next = 0;
            } else {
                next = s - 1;
                if (next >= 0 && next % 10 == 9)
                    next = s - 7;
                if (next < 0)
                    next = 93;
            }
            shownDigits[k] = next;
        }
        // A pass in which no digit moved means all have settled.
        if (!moved) {
            rolling = false;
            return;
        }
    }
}

void IGCounter::onAnimate(int32_t steps, int32_t)
{
    if (rolling)
        stepDigits(steps);
}

void IGCounter::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("IGCounter::onNotify");
    if (code != 2 || !sender || sender->id < 0 || sender->id >= digitCount + 10)
        return;
    // Buttons 0 to 9 add and 10 to 19 subtract their digit's place value, the leftmost being
    // largest. With 3 digits, button 0 adds 100 and button 11 subtracts 10.
    const int32_t k = sender->id < 10 ? sender->id : sender->id - 10;
    if (k >= digitCount)
        return;
    int64_t place = 1;
    for (int32_t i = 0; i < digitCount - 1 - k; ++i)
        place *= 10;
    // The sum is computed in 64 bits, so adding a place near INT32_MAX cannot overflow before
    // clamping.
    int64_t next = int64_t(value) + (sender->id < 10 ? place : -place);
    next = std::clamp<int64_t>(next, INT32_MIN, INT32_MAX);
    const int32_t clamped = clamp(int32_t(next));
    // A press that clamping leaves without effect sends no 8.
    if (clamped == value)
        return;
    value = clamped;
    rolling = true;
    notify(8);
}

int32_t IGCounter::glyphIndex(int32_t state)
{
    // Fits a 13-glyph strip: states 0, 10 .. 90 use glyphs 0 to 9, and the in-between units 1, 2
    // and 3 use glyphs 10, 11 and 12.
    return state % 10 == 0 ? state / 10 : state % 10 + 9;
}

int32_t IGCounter::watchGlyphIndex(int32_t state)
{
    // Ten glyphs only: a rolling digit shows itself until it reaches the next.
    return state / 10;
}

void IGCounter::setFontImage(const char* fileName)
{
    digitImage = loadImage(fileName ? fileName : "");
    SurfaceDesc desc;
    glyphWidth = glyphHeight = 0;
    if (digitImage && digitImage->getInfo(desc)) {
        // The strip width is split evenly into 13 glyphs, or 10 in watchMode, so watchMode must be
        // set before this call. A missing image leaves both sizes 0.
        glyphWidth = int32_t(desc.width) / (watchMode ? 10 : 13);
        glyphHeight = int32_t(desc.height);
    }
    layoutButtons();
}

void IGCounter::setButtonImages(IGImageResourceBase* plusStandard, IGImageResourceBase* plusPressed,
                                IGImageResourceBase* minusStandard, IGImageResourceBase* minusPressed)
{
    for (int32_t k = 0; k < digitCount; ++k) {
        for (int32_t id : {k, 10 + k}) {
            auto* button = dynamic_cast<IGCoolButton*>(childFromID(id));
            if (!button)
                continue;
            IGImageResourceBase* standard = id < 10 ? plusStandard : minusStandard;
            IGImageResourceBase* pressed = id < 10 ? plusPressed : minusPressed;
            // A null picture keeps the button's current one.
            if (standard) {
                button->standardPicture = standard;
                button->standardPictureOffset = {0, 0};
            }
            if (pressed) {
                button->pressedPicture = pressed;
                button->pressedPictureOffset = {0, 0};
            }
        }
    }
}

void IGCounter::showButtons(bool show)
{
    for (int32_t k = 0; k < digitCount; ++k)
        for (int32_t id : {k, 10 + k})
            if (IGViewBase* button = childFromID(id))
                button->visible = show;
}

void IGCounter::layoutButtons()
{
    int32_t x = digitsOrigin.x;
    // Glyphs 10 px wide or less pull the buttons 8 px left; each column then advances at least 14
    // px.
    if (glyphWidth <= 10)
        x -= 8;
    for (int32_t k = 0; k < digitCount; ++k) {
        if (IGViewBase* plus = childFromID(k)) {
            plus->rect.x = x;
            plus->rect.y = 0;
            plus->onPosition();
        }
        if (IGViewBase* minus = childFromID(10 + k)) {
            minus->rect.x = x;
            // Minus buttons sit 2 px under the digit row, and plus buttons sit at the top.
            minus->rect.y = digitsOrigin.y + glyphHeight + 2;
            minus->onPosition();
        }
        x += std::max(glyphWidth, 14);
    }
}

void IGCounter::onPaint()
{
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    if (backgroundImage)
        drawImage(pc, {0, 0}, backgroundImage, {0, 0, rect.width, rect.height});
    if (!digitImage)
        return;
    int32_t x = digitsOrigin.x;
    for (int32_t k = 0; k < digitCount; ++k) {
        const int32_t g = watchMode ? watchGlyphIndex(shownDigits[k]) : glyphIndex(shownDigits[k]);
        drawImage(pc, {x, digitsOrigin.y}, digitImage, {g * glyphWidth, 0, glyphWidth, glyphHeight});
        // In watchMode neighbouring glyphs overlap by 3 px.
        x += watchMode ? glyphWidth - 3 : glyphWidth;
    }
}
