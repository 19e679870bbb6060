// The editor's random map generator: a modal dialog with the map size list,
// the sliders for sea, terrain shares, resource density and gradient, and
// the buttons that randomise them, build a new map, scatter resources anew
// and close it. The sliders' values outlive the dialog for the run.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

#include <cstdint>
#include <vector>

class BumpPreviewImage;
class IGListItemStore;

// The remembered slider positions; the gradient lives in altitudeToolSettings.
struct MapGeneratorSettings {
    int32_t landsea = 25;
    int32_t grass = 50;
    int32_t desert = 30;
    int32_t swamp = 20;
    int32_t resources = 1000;
};
extern MapGeneratorSettings mapGeneratorSettings;

// Where the generator opens: the menu bar's map dialog rectangle.
extern Rect& mapGeneratorRect;

class EIGMap : public EditorDialogBase {
public:
    static constexpr int32_t Id = 306;
    static constexpr int32_t CaptionText = 11257;
    static constexpr int32_t MapSizeId = 100;
    static constexpr int32_t LandSeaId = 101;
    static constexpr int32_t LandSeaOutId = 102;
    static constexpr int32_t GrassId = 103;
    static constexpr int32_t GrassOutId = 104;
    static constexpr int32_t DesertId = 105;
    static constexpr int32_t DesertOutId = 106;
    static constexpr int32_t SwampId = 107;
    static constexpr int32_t SwampOutId = 108;
    static constexpr int32_t ResourcesId = 109;
    static constexpr int32_t ResourcesOutId = 110;
    static constexpr int32_t MaxGradId = 111;
    static constexpr int32_t MaxGradOutId = 112;
    static constexpr int32_t RandomId = 113;
    static constexpr int32_t GenerateId = 114;
    static constexpr int32_t NewResId = 115;
    static constexpr int32_t CloseId = 116;
    // Stamp files beyond this number take no part in a map.
    static constexpr int32_t MaxStamps = 100;

    EIGMap(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool titleButtons);
    ~EIGMap() override;

    void onNotify(IGViewBase* sender, int32_t code) override;

    void setPercent(uint8_t sliderId, uint8_t labelId);
    void setTerrainPercent();
    void randomizePercent();

    // Map generation: the size from the list, then an empty or a generated map.
    void generateMap();
    void doPlasmaMap(int32_t density);
    // Re-creates the resource and animal players and scatters their objects.
    static void generateNewRes(unsigned density, unsigned progressStart);

    std::vector<uint16_t> mapSizes;
    IGListItemStore* sizeStore = nullptr;
    std::vector<BumpPreviewImage*> bumpPreviews;
    int32_t chosenSize = 0;
    bool mixedTerrain = true;

private:
    int32_t sliderValue(int32_t id) const;
    void setLabel(int32_t id, int32_t tenths);
};

// Opens the generator the way the menu bar does; null without an editor.
EIGMap* openMapGenerator();
