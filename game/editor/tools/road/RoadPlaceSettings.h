// The roads tool's panel: two buttons switch the map view's road placing
// state between building roads by dragging and removing them by pressing.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

class EditorEnvironment;
class IGAlphaImage;
class IGMapView;

class RoadPlaceSettings : public EditorDialogBase {
public:
    static constexpr int32_t Id = 7777;
    static constexpr int32_t SetId = 100;
    static constexpr int32_t RemoveId = 101;

    RoadPlaceSettings(Rect rect, EditorEnvironment* environment);
    ~RoadPlaceSettings() override;

    void onNotify(IGViewBase* sender, int32_t code) override;

    IGMapView* mapView = nullptr;
    IGAlphaImage* root = nullptr;

private:
    void showMode(bool remove);

    EditorEnvironment* frame_;
};
