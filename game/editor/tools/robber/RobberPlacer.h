// The robber placer panel: what the robbers may place, without a second
// camp of a kind they already have.
#pragma once

#include "game/editor/tools/placer/PlacerBase.h"

class RobberPlacer : public PlacerBase {
public:
    RobberPlacer(Rect rect, EditorEnvironment* environment);
    ~RobberPlacer() override;
    void fillList() override;
    void onOptional(int32_t which) override;
    void doRefresh() override;
};
