// The heights tool's panel: absolute or relative brush, target height or
// step, brush radius and the largest height difference between neighbours,
// handed to the map view's altitude state; and "bulldoze", which levels the
// whole map towards one height.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

#include <cstdint>

class EIGMapView;
class EditorEnvironment;
class IGAlphaImage;
class IGButton;
class IGSlider;

// What the last altitude panel left, for the next one and the map generator.
struct AltitudeToolSettings {
    int32_t height = 20;
    int32_t brush = 2;
    int32_t maxDiff = 100;
    bool relative = true;
};
extern AltitudeToolSettings altitudeToolSettings;

class AltitudeSettings : public EditorDialogBase {
public:
    static constexpr int32_t Id = 7777;
    static constexpr int32_t AbsoluteId = 100;
    static constexpr int32_t RelativeId = 101;
    static constexpr int32_t MaxDiffId = 102;
    static constexpr int32_t MaxDiffOutId = 103;
    static constexpr int32_t HeightId = 104;
    static constexpr int32_t HeightOutId = 105;
    static constexpr int32_t BrushId = 106;
    static constexpr int32_t BrushOutId = 107;
    static constexpr int32_t BulldozeId = 108;

    AltitudeSettings(Rect rect, EditorEnvironment* environment);
    ~AltitudeSettings() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void reset();
    void bulldoze(uint8_t height);
    void setStaticTextFromSlider(int32_t sliderId, int32_t textId);

    EIGMapView* mapView = nullptr;
    IGAlphaImage* root = nullptr;

private:
    IGSlider* slider(int32_t id) const;
    IGButton* button(int32_t id) const;
    // Down exactly when the button is a toggle button.
    void setDown(int32_t id, bool down);

    EditorEnvironment* frame_;
};
