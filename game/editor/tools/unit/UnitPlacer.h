// The unit placer panel: the persons the player being edited may have, and
// the option that gives a placed settler a family.
#pragma once

#include "game/editor/tools/placer/PlayerPlacerBase.h"

class UnitPlacer : public PlayerPlacerBase {
public:
    UnitPlacer(Rect rect, EditorEnvironment* environment);
    ~UnitPlacer() override;
    void fillList() override;
    void onOptional(int32_t which) override;
    bool isTypePlaceable(uint32_t typeId, RecordHandle properties) const;
};
