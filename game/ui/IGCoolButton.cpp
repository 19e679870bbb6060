/*
 * Paints a button from optional pictures, falling back to a drawn frame, with a caption in its
 * middle. The constructor without a checked state makes a push button. The one taking an initial
 * checked state turns on toggle mode, in which onPaint frames a square at the left and puts the
 * caption to its right.
 */
#include "game/ui/IGCoolButton.h"

#include "functional/framework/Trace.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/PaintFunctions.h"

IGCoolButton::IGCoolButton(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGButton(id, parent, rect, caption)
{
}

IGCoolButton::IGCoolButton(int32_t id, IGViewBase* parent, const Rect& rect, bool initiallyChecked,
                           const std::string& caption)
    : IGButton(id, parent, rect, caption)
{
    toggle = true;
    checked = initiallyChecked;
}

IGCoolButton::~IGCoolButton() = default;

void IGCoolButton::onPaint()
{
    TraceScope scope("IGCoolButton::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    int32_t w = rect.width, h = rect.height;
    const char* text = caption.c_str();
    int32_t length = int32_t(caption.size());
    Point<int> size;
    measureText(text, length, font, size);
    Point<int> centred{(w - size.x) >> 1, (h - size.y) >> 1};
    // A button that is neither active nor checked draws only its disabled (or standard) picture
    // and a grey caption, then returns. A checked button paints normally even when inactive.
    if (!active && !checked) {
        if (disabledPicture)
            drawWholeImage(pc, disabledPictureOffset, disabledPicture);
        else if (standardPicture)
            drawWholeImage(pc, standardPictureOffset, standardPicture);
        textout(pc, centred, text, length, font, 0xF555);
        return;
    }
    // A toggle frames only the h by h square at its left; a push button frames its whole rect.
    Rect box = toggle ? Rect{0, 0, h, h} : Rect{0, 0, w, h};
    // actAsTab keeps a pressed tab drawn as released.
    if (state && !actAsTab) {
        if (pressedPicture)
            drawWholeImage(pc, pressedPictureOffset, pressedPicture);
        else if (standardPicture)
            drawWholeImage(pc, standardPictureOffset, standardPicture);
        else if (showFrame)
            drawRect(pc, box, 0xFFFF);
    } else if (standardPicture) {
        drawWholeImage(pc, standardPictureOffset, standardPicture);
    } else if (showFrame) {
        drawRect(pc, box, toggle ? 0xFFFF : 0xF888);
    }
    // The fallback check mark is the square inset by 2 px on every side: a height of 20 gives a 16
    // by 16 fill at (2, 2).
    if (checked) {
        if (onOverlayPicture)
            drawWholeImage(pc, onOverlayPictureOffset, onOverlayPicture);
        else
            fillRect(pc, {2, 2, h - 4, h - 4}, 0xFF00);
    }
    // The hover picture shows while pressed only when overlayWhilePressed is set.
    if (environment->getHover() == this && hoverOverlay && (overlayWhilePressed || !state) && overlayPicture)
        drawWholeImage(pc, overlayPictureOffset, overlayPicture);
    Point<int> at = toggle ? Point<int>{h + 2, (h - size.y) >> 1} : centred;
    textout(pc, at, text, length, font, uint16_t(captionColor));
}
