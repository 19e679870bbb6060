// A push button drawn as one cell of a horizontal picture strip: one cell
// while up, one while held. The list box makes its arrows from it.
#pragma once

#include "game/ui/IGButton.h"

class IGImageResourceBase;

class IGImageButton : public IGButton {
public:
    IGImageButton(int32_t id, IGViewBase* parent, const Rect& rect);
    ~IGImageButton() override;

    void onPaint() override;
    // which: 0 the cell while up, 1 while held; others are ignored. Answers which.
    int32_t setCell(int32_t which, int32_t cell);
    void setImage(IGImageResourceBase* image) { picture = image; }

    int32_t cellWidth = 16;
    int32_t cellHeight = 16;
    IGImageResourceBase* picture = nullptr;
    int32_t cells[2] = {0, 0};
};
