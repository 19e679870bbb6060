// Progress as a row of node pictures that light up from the left; and a
// decorative machine of a sliding strip and three turning gears.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <cstdint>

class IGImageResource;

class IGNodeProgressBar : public IGCaptionView {
public:
    IGNodeProgressBar(int32_t id, IGViewBase* parent, const Rect& rect);

    void onPaint() override;

    void setImage(const char* fileName);
    void setNodeCount(int32_t n) { nodeCount = n; }
    void setProgress(int32_t n) { progress = n; }

    IGImageResource* nodeImage = nullptr;
    int32_t nodeCount = 10;
    int32_t progress = 0;
};

class IGDiabolicMachine : public IGCaptionView {
public:
    IGDiabolicMachine(int32_t id, IGViewBase* parent, const Rect& rect);

    void onAnimate(int32_t steps, int32_t userValue) override;
    void onPaint() override;

    void setImage(const char* fileName);

    IGImageResource* image = nullptr;
    int32_t speed = 2;
    int32_t position = 0;
    int32_t gearFrames[3] = {0, 0, 0};
};
