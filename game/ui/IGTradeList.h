// A list box drawn as a tree: top rows carry an expander cell and open to
// show the deeper rows that follow them. The first left click on a row
// selects it (notifies 10), a second one on the selected row opens or closes it.
#pragma once

#include "game/ui/IGListBox.h"

class IGTradeList : public IGListBox {
public:
    IGTradeList(int32_t id, IGViewBase* parent, const Rect& rect, int32_t dropDownHeight, bool withSlider);
    ~IGTradeList() override;

    void onPaint() override;
    bool onRelease(const Point<int>& p, int32_t key) override;

    int32_t indentPerLevel = 1;
    // The row the last paint found under the mouse; kept when the mouse leaves.
    int32_t hoveredRow = 0;
};
