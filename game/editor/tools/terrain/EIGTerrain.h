// The ground tool's panel: a list of the terrain classes and types, a brush
// size, a preview of the chosen terrain, and the map view's terrain brush
// state that paints it.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

#include <cstdint>

class EIGMapView;
class IGAlphaImage;
class IGImage;
class IGImageResource;
class IGListBox;
class IGListItemStore;
class IGSlider;

// The type list's last selected line; -1 before the first choice.
extern int32_t terrainTypeSelection;

class EIGTerrain : public EditorDialogBase {
public:
    static constexpr int32_t Id = 333333;
    static constexpr int32_t TypeListId = 211;
    static constexpr int32_t BrushSizeId = 221;
    static constexpr int32_t BrushOutId = 222;
    static constexpr int32_t PreviewId = 28;

    EIGTerrain(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool hasTitleButtons);
    ~EIGTerrain() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void setType();
    // (class << 8) | index within the class run of the selected line; 0 without a selection.
    uint32_t generateAction();
    void setBrush();
    IGImageResource* loadPreview(uint32_t action);

    IGListItemStore* items = nullptr;
    IGImage* preview = nullptr;
    IGAlphaImage* root = nullptr;

private:
    IGListBox* typeList() const;
    IGSlider* brushSlider() const;
    EIGMapView* mapView() const;
};
