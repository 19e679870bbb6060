// A list box of two-line rows: the item's text, and under it a 28 x 28
// picture and a bar of overlapping segments of which some are filled.
// Every left click on a row selects it and notifies 10.
#pragma once

#include "game/ui/IGListBox.h"

#include <string>
#include <vector>

struct PupilRow {
    int32_t segments = 0;
    int32_t filled = 0;
    IGImageResourceBase* picture = nullptr;
    // Kept with the row; the row layout does not draw it.
    IGImageResourceBase* secondPicture = nullptr;
};

class IGPupilList : public IGListBox {
public:
    IGPupilList(int32_t id, IGViewBase* parent, const Rect& rect, int32_t dropDownHeight, bool withSlider);
    ~IGPupilList() override;

    void onPaint() override;
    bool onRelease(const Point<int>& p, int32_t key) override;

    // Two 20 x 20 cells side by side: filled segment at x 0, empty at x 20.
    void setProgressBarImage(const std::string& fileName);
    // Needs an item store; pictures are not owned.
    void addPupil(const std::string& text, IGImageResourceBase* picture, int32_t filled, int32_t segments,
                  IGImageResourceBase* secondPicture);
    // Empties the store and the row records; selection, offset and layout stay.
    void clear();

    int32_t hoveredRow = -1;
    IGImageResourceBase* segmentImage = nullptr;
    std::vector<PupilRow> rows;
};
