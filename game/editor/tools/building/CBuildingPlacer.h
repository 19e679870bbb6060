// The building placer panel: the buildings the player being edited may
// build, its wall pieces last, and the option that staffs a placed building.
#pragma once

#include "game/editor/tools/placer/PlayerPlacerBase.h"

class CBuildingPlacer : public PlayerPlacerBase {
public:
    CBuildingPlacer(Rect rect, EditorEnvironment* environment);
    ~CBuildingPlacer() override;
    void fillList() override;
    void onOptional(int32_t which) override;
    bool checkPalace(uint32_t typeId, RecordHandle properties) const;
};
