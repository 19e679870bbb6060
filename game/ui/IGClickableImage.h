// A picture its owner paints into, which reports left presses, drags while it
// holds the mouse, left releases and right presses to its parent as the
// notification code x | y << 10 (right presses add bit 20).
#pragma once

#include "game/ui/IGImage.h"

class IGOwnerImageResource;

class IGClickableImage : public IGAlphaImage {
public:
    // The picture starts in the view's size.
    IGClickableImage(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGClickableImage() override;

    bool onPress(const Point<int>& p, int32_t key) override;
    bool onDrag(const Point<int>& p) override;
    bool onRelease(const Point<int>& p, int32_t key) override;

    // Ten bits for each coordinate: points outside 0..1023 are clamped into it.
    static int32_t packPosition(const Point<int>& p);
    static constexpr int32_t RIGHT_PRESS_BIT = 1 << 20;

    IGOwnerImageResource* picture;
};
