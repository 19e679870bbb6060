// A pop-up area that holds the mouse from its creation and closes itself on a
// right press, or on a left press outside it.
#pragma once

#include "game/ui/IGViewBase.h"

class IGMenu : public IGViewBase {
public:
    IGMenu(int32_t id, IGViewBase* parent, const Rect& rect);
    ~IGMenu() override;

    void onPaint() override;
    // May delete the menu: callers touch it no more once it answers.
    bool onPress(const Point<int>& p, int32_t key) override;
};
