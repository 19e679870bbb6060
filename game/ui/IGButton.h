// The click logic every button shares: capture on a left press, the
// notifications to the parent (1 pressed, 2 clicked, 3 released, 4 entered,
// 5 left, 7 right press) and the checked state of toggle buttons. Draws nothing.
#pragma once

#include "game/ui/IGCaptionView.h"

class IGButton : public IGCaptionView {
public:
    // A push button; toggle buttons set checkable themselves.
    IGButton(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    ~IGButton() override;

    void onHover() override;
    void onLeave() override;
    bool onMove(const Point<int>& p) override;
    bool onDrag(const Point<int>& p) override;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;

    void setActive(bool on);

    bool toggle = false;  // the button keeps a checked state
    bool checked = false;
    bool state = false;   // pressed: the left button went down on it and is still held
    bool hoverOverlay = true;
    bool actAsTab = false;
};
