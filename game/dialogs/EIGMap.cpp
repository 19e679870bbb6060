/*
 * Drives the map generator dialog. The constructor fills the size list, restores slider positions
 * from mapGeneratorSettings and the altitude tool's maximum difference, and loads the bump
 * previews. The destructor writes the sliders and the dialog position back, so the next opening
 * starts where this one ended. Slider notifications refresh the percent labels, and the buttons
 * randomize the sliders, regenerate the map, place new resources or close the dialog.
 */
#include "game/dialogs/EIGMap.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "functional/random/CRandom.h"
#include "game/dialogs/BumpPreviewImage.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/editor/tools/altitude/AltitudeSettings.h"
#include "game/mapview/IGMapView.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/ListSkin.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGSlider.h"
#include "game/ui/SkinColours.h"

#include <algorithm>
#include <cstdio>

// Slider values kept between openings: read by the constructor and written by the destructor.
MapGeneratorSettings mapGeneratorSettings;
// A reference, so writing its x and y changes mapDialogRect itself.
Rect& mapGeneratorRect = mapDialogRect;

namespace {

constexpr const char* DialogFile = "karte1024.dlg";

IGSlider* sliderIn(IGViewBase* root, int32_t id)
{
    // Null when the control is absent or is not a slider.
    return root ? dynamic_cast<IGSlider*>(root->childFromID(id)) : nullptr;
}

void setSlider(IGSlider* slider, int32_t value)
{
    // Clamps into the slider's current range: with min 0 and max 200, a value of 250 becomes 200.
    if (slider)
        slider->value = std::min(slider->max, std::max(slider->min, value));
}

void setRange(IGSlider* slider, int32_t low, int32_t high, int32_t pageStep)
{
    if (!slider)
        return;
    slider->min = low;
    slider->max = high;
    // Reapplied so a value outside the new range is pulled inside it.
    setSlider(slider, slider->value);
    skinScrollBar(slider, false);
    slider->pageStep = pageStep;
}

} // namespace

EIGMap::EIGMap(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool titleButtons)
    : EditorDialogBase(id, parent, rect, std::move(caption), modal, titleButtons)
{
    TraceScope scope("EIGMap::EIGMap");
    const struct {
        const char* name;
        int32_t id;
    } symbols[] = {{"mapsize", MapSizeId},     {"landsea", LandSeaId},         {"landsea_out", LandSeaOutId},
                   {"grass", GrassId},         {"grass_out", GrassOutId},      {"desert", DesertId},
                   {"desert_out", DesertOutId}, {"swamp", SwampId},            {"swamp_out", SwampOutId},
                   {"resources", ResourcesId}, {"resources_out", ResourcesOutId}, {"maxgrad", MaxGradId},
                   {"maxgrad_out", MaxGradOutId}, {"random", RandomId},        {"generate", GenerateId},
                   {"newres", NewResId},       {"close", CloseId}};
    for (const auto& s : symbols)
        registerDialogSymbol(s.name, s.id);
    const Rect local{0, 0, this->rect.width, this->rect.height};
    dialogRoot = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    mapSizes = {32, 64, 96, 128, 156, 192, 256};
    sizeStore = new (TRACKED("EIGMap::EIGMap IGListItemStore")) IGListItemStore(13);
    for (uint16_t s : mapSizes) {
        char text[32];
        std::snprintf(text, sizeof text, "%d x %d", s, s);
        const int32_t item = sizeStore->addItem(text, -1, 0, ListItemColour, nullptr, -1, nullptr, nullptr);
        sizeStore->setItemUserData(item, 0xFFFFFFFFu);
    }
    if (auto* list = dynamic_cast<IGListBox*>(dialogControl(dialogRoot, MapSizeId, DialogFile))) {
        skinListBox(list, sizeStore);
        if (list->slider)
            skinScrollBar(list->slider, false);
        const uint32_t width = gameSession ? gameSession->mapStore.getWidth() : 0;
        // Selects the row matching the current map width; a width not in the list leaves no
        // selection.
        for (size_t i = 0; i < mapSizes.size(); ++i)
            if (mapSizes[i] == width) {
                list->setSelection(int32_t(i));
                break;
            }
    }
    const MapGeneratorSettings& saved = mapGeneratorSettings;
    const struct {
        int32_t id, value;
    } shares[] = {{LandSeaId, saved.landsea}, {GrassId, saved.grass}, {DesertId, saved.desert}, {SwampId, saved.swamp}};
    for (const auto& s : shares)
        if (IGSlider* slider = dynamic_cast<IGSlider*>(dialogControl(dialogRoot, s.id, DialogFile))) {
            setSlider(slider, s.value);
            skinScrollBar(slider, false);
        }
    IGSlider* resources = dynamic_cast<IGSlider*>(dialogControl(dialogRoot, ResourcesId, DialogFile));
    // The range is set before the saved value, so that value is clamped to 0..2000.
    setRange(resources, 0, 2000, 30);
    setSlider(resources, saved.resources);
    IGSlider* gradient = dynamic_cast<IGSlider*>(dialogControl(dialogRoot, MaxGradId, DialogFile));
    setRange(gradient, 0, 200, 20);
    setSlider(gradient, altitudeToolSettings.maxDiff);
    // Labels are filled once here; afterwards only notifications update them.
    setTerrainPercent();
    setPercent(LandSeaId, LandSeaOutId);
    setPercent(ResourcesId, ResourcesOutId);
    setPercent(MaxGradId, MaxGradOutId);
    // Loads bump_01.tga.raw, bump_02.tga.raw and so on, stopping at the first file that fails or
    // after MaxStamps, so the kept previews are numbered from 1 without gaps.
    for (int n = 1; n <= MaxStamps; ++n) {
        auto* preview = new (TRACKED("EIGMap::EIGMap")) BumpPreviewImage();
        char name[32];
        std::snprintf(name, sizeof name, "bump_%02d.tga.raw", n);
        if (!preview->load(name)) {
            delete preview;
            break;
        }
        bumpPreviews.push_back(preview);
    }
}

EIGMap::~EIGMap()
{
    // Errors while saving state or freeing are caught and only traced, so the destructor does not
    // throw.
    try {
        if (IGSlider* s = sliderIn(dialogRoot, MaxGradId))
            altitudeToolSettings.maxDiff = s->value;
        MapGeneratorSettings& saved = mapGeneratorSettings;
        const struct {
            int32_t id;
            int32_t* value;
        } kept[] = {{LandSeaId, &saved.landsea}, {GrassId, &saved.grass}, {DesertId, &saved.desert},
                    {SwampId, &saved.swamp},     {ResourcesId, &saved.resources}};
        for (const auto& k : kept)
            if (IGSlider* s = sliderIn(dialogRoot, k.id))
                *k.value = s->value;
        // Only the position is kept; the size in mapGeneratorRect stays as it was.
        mapGeneratorRect.x = rect.x;
        mapGeneratorRect.y = rect.y;
        // The list lets go of the store before it goes.
        if (auto* list = dynamic_cast<IGListBox*>(dialogRoot ? dialogRoot->childFromID(MapSizeId) : nullptr))
            list->setItemStore(nullptr);
        delete sizeStore;
        sizeStore = nullptr;
        mapSizes.clear();
        // The previews belong to the dialog and are deleted one by one from the back.
        while (!bumpPreviews.empty()) {
            delete bumpPreviews.back();
            bumpPreviews.pop_back();
        }
    } catch (...) {
        addTraceEntry("EIGMap::~EIGMap");
    }
}

int32_t EIGMap::sliderValue(int32_t id) const
{
    IGSlider* s = sliderIn(dialogRoot, id);
    return s ? s->value : 0;
}

void EIGMap::setLabel(int32_t id, int32_t tenths)
{
    IGViewBase* view = dialogRoot ? dialogRoot->childFromID(id) : nullptr;
    auto* label = dynamic_cast<IGCaptionView*>(view);
    if (!label)
        return;
    char text[32];
    // Shows tenths with a comma: 457 gives "45,7 %".
    std::snprintf(text, sizeof text, "%d,%d %%", tenths / 10, tenths % 10);
    label->caption = text;
}

void EIGMap::setPercent(uint8_t sliderId, uint8_t labelId)
{
    TraceScope scope("EIGMap::setPercent");
    IGSlider* s = sliderIn(dialogRoot, sliderId);
    // An empty range would divide by zero, so the label is left unchanged.
    if (!s || s->max == s->min)
        return;
    // Position in tenths of a percent of the range: resources at 500 in 0..2000 give 250, shown as
    // "25,0 %". The int64 product avoids overflow.
    setLabel(labelId, int32_t(int64_t(s->value - s->min) * 1000 / (s->max - s->min)));
}

void EIGMap::setTerrainPercent()
{
    TraceScope scope("EIGMap::setTerrainPercent");
    // Mixed terrain starts true whenever land/sea is not at 100; any single terrain taking the
    // whole share clears it below.
    mixedTerrain = sliderValue(LandSeaId) != 100;
    int64_t values[3] = {sliderValue(GrassId), sliderValue(DesertId), sliderValue(SwampId)};
    int64_t sum = values[0] + values[1] + values[2];
    // All three at zero count as equal shares, so each label shows 33,3 %.
    if (sum == 0) {
        values[0] = values[1] = values[2] = 1;
        sum = 3;
    }
    const int32_t labels[3] = {GrassOutId, DesertOutId, SwampOutId};
    for (int i = 0; i < 3; ++i) {
        // Each share is in tenths of a percent of the sum: grass 30, desert 10 and swamp 0 give
        // 750, 250 and 0; grass alone gives 1000 and clears mixedTerrain.
        const int32_t share = int32_t(values[i] * 1000 / sum);
        if (share == 1000)
            mixedTerrain = false;
        setLabel(labels[i], share);
    }
}

void EIGMap::randomizePercent()
{
    TraceScope scope("EIGMap::randomizePercent");
    for (int32_t id : {LandSeaId, GrassId, DesertId, SwampId, ResourcesId, MaxGradId})
        if (IGSlider* s = sliderIn(dialogRoot, id)) {
            const int32_t span = s->max - s->min;
            // The new value lies from min to max - 1; a slider whose max is not above its min is
            // set to min.
            setSlider(s, span > 0 ? s->min + crtRand() % span : s->min);
        }
    setPercent(LandSeaId, LandSeaOutId);
    setTerrainPercent();
    setPercent(ResourcesId, ResourcesOutId);
    setPercent(MaxGradId, MaxGradOutId);
}

void EIGMap::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EIGMap::onNotify");
    if (!sender)
        return;
    switch (sender->id) {
    case LandSeaId:
        setPercent(LandSeaId, LandSeaOutId);
        setTerrainPercent();
        break;
    case GrassId:
    case DesertId:
    case SwampId:
        setTerrainPercent();
        break;
    case ResourcesId:
        setPercent(ResourcesId, ResourcesOutId);
        break;
    case MaxGradId:
        setPercent(MaxGradId, MaxGradOutId);
        break;
    case RandomId:
        if (code == 2)
            randomizePercent();
        break;
    case GenerateId:
        if (code == 2) {
            auto* state = dynamic_cast<EditInGameState*>(gameState);
            // Generation goes ahead only if mayReplaceEditorDocument returns true; otherwise the
            // current map stays.
            if (!state || !mayReplaceEditorDocument(state))
                break;
            state->destroyCurrentMap(false);
            generateMap();
            state->markDocumentStored();
            if (gameSession)
                if (IGMapView* view = editorEnvironment ? editorEnvironment->mapView() : nullptr) {
                    const int32_t cx = int32_t(gameSession->mapStore.getWidth()) / 2;
                    const int32_t cy = int32_t(gameSession->mapStore.getHeight()) / 2;
                    // Computed from the middle cell: a 128 x 128 map gives cx = cy = 64, so the
                    // position is (16384, 4096).
                    const float position[2] = {float(16384 + 64 * cy - 64 * cx), float(32 * cx + 32 * cy)};
                    view->setScrollPosition(position);
                }
        }
        break;
    case NewResId:
        if (code == 2)
            generateNewRes(unsigned(sliderValue(ResourcesId)), 0);
        break;
    case CloseId:
        // Nothing touches members after the delete; the switch only breaks out.
        if (code == 2)
            delete this;
        break;
    default:
        break;
    }
}

EIGMap* openMapGenerator()
{
    TraceScope scope("openMapGenerator");
    // Without an editor environment or edit state no dialog is made and null is returned.
    if (!editorEnvironment || !currentEditState())
        return nullptr;
    // The window opens at the position kept from the last closed map dialog.
    return new (TRACKED("EditorMenuBar::runCommand EIGMap"))
        EIGMap(EIGMap::Id, editorEnvironment->rootView(), mapGeneratorRect, loadTableString(EIGMap::CaptionText),
               true, true);
}
