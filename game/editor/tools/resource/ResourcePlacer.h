// The resource placer panel: resources and animals, or the brush types, for
// the resource player, and the option that lays their terrain under them.
#pragma once

#include "game/editor/tools/placer/PlacerBase.h"

class ResourcePlacer : public PlacerBase {
public:
    ResourcePlacer(Rect rect, EditorEnvironment* environment);
    ~ResourcePlacer() override;
    void fillList() override;
    void onOptional(int32_t which) override;
    void doRefresh() override;
};
