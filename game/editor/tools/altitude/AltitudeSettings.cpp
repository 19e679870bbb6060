/*
 * Builds the heights panel from its dialog description, seeds the controls from the shared
 * altitudeToolSettings and puts an altitude state built from them in place of the map view's
 * current state. Every slider or mode change updates the number beside the slider and hands the
 * new values to that state through reset; bulldoze hands every land cell the height slider's
 * value. The destructor writes the control values back to altitudeToolSettings, pops the map view
 * state and clears the environment's panel slot.
 */
#include "game/editor/tools/altitude/AltitudeSettings.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/altitude/IGSetAltitudeMapViewState.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGSlider.h"

#include <algorithm>
#include <cstdio>

// Shared by every altitude panel; it starts at the header's defaults and keeps the last panel's
// values.
AltitudeToolSettings altitudeToolSettings;

namespace {

constexpr const char* DialogFile = "altitudesettings.dlg";

} // namespace

AltitudeSettings::AltitudeSettings(Rect r, EditorEnvironment* environment)
    : EditorDialogBase(Id, environment ? environment->rootView() : nullptr, r, loadTableString(41126), false, true),
      frame_(environment)
{
    TraceScope scope("AltitudeSettings::AltitudeSettings");
    mapView = frame_ ? dynamic_cast<EIGMapView*>(frame_->mapView()) : nullptr;
    const struct {
        const char* name;
        int32_t id;
    } symbols[] = {{"absolute", AbsoluteId}, {"relative", RelativeId},       {"maxDiff", MaxDiffId},
                   {"maxDiff_out", MaxDiffOutId}, {"height", HeightId},      {"height_out", HeightOutId},
                   {"brush", BrushId},         {"brush_out", BrushOutId},    {"bulldoze", BulldozeId}};
    // The names are registered just for the loadDialog call below and cleared right after it.
    for (const auto& s : symbols)
        registerDialogSymbol(s.name, s.id);
    // The dialog is laid out in the panel's own coordinates, from 0,0.
    const Rect local{0, 0, r.width, r.height};
    root = loadDialog(DialogFile, this, &local);
    setToolInfo("ei_heights.tga", loadTableString(47044));
    clearDialogSymbols();
    const AltitudeToolSettings& saved = altitudeToolSettings;
    setDown(AbsoluteId, !saved.relative);
    setDown(RelativeId, saved.relative);
    const struct {
        int32_t id, out, low, high, value;
    } sliders[] = {{MaxDiffId, MaxDiffOutId, 0, 200, saved.maxDiff},
                   {HeightId, HeightOutId, 0, 255, saved.height},
                   {BrushId, BrushOutId, 1, 8, saved.brush}};
    // Saved values are clamped into each slider's range, so a saved brush of 12 shows as 8; a
    // slider the dialog lacks is skipped.
    for (const auto& s : sliders)
        if (IGSlider* control = slider(s.id)) {
            control->min = s.low;
            control->max = s.high;
            control->value = std::clamp(s.value, s.low, s.high);
            if (s.id == BrushId) {
                control->setThumbImage(loadImage("MM_thumb_vert.tga"));
                control->showArrows = true;
            }
            setStaticTextFromSlider(s.id, s.out);
        }
    // Where a slider is missing, the saved value is used instead.
    if (mapView) {
        auto* state = new IGSetAltitudeMapViewState(
            mapView, slider(BrushId) ? slider(BrushId)->value : saved.brush,
            uint8_t(slider(HeightId) ? slider(HeightId)->value : saved.height), saved.relative,
            uint8_t(slider(MaxDiffId) ? slider(MaxDiffId)->value : saved.maxDiff));
        // The top state is popped and the altitude state pushed in its place; the destructor pops
        // again.
        mapView->popMapViewState();
        mapView->pushMapViewState(state);
    }
    if (IGViewBase* bulldozer = dialogControl(root, BulldozeId, DialogFile))
        bulldozer->setHint(loadTableString(41511));
}

AltitudeSettings::~AltitudeSettings()
{
    // An exception here is written to the trace instead of escaping the destructor.
    try {
        AltitudeToolSettings& saved = altitudeToolSettings;
        if (IGSlider* s = slider(BrushId))
            saved.brush = s->value;
        if (IGSlider* s = slider(HeightId))
            saved.height = s->value;
        if (IGSlider* s = slider(MaxDiffId))
            saved.maxDiff = s->value;
        if (IGButton* b = button(RelativeId))
            saved.relative = b->checked;
        if (mapView)
            mapView->popMapViewState();
        altitudePanelRect.x = rect.x;
        altitudePanelRect.y = rect.y;
        // Cleared only while the slot still points at this panel.
        if (frame_ && frame_->altitudePanel == this)
            frame_->altitudePanel = nullptr;
        resetEditorStatusbarTool("");
    } catch (...) {
        addTraceEntry("AltitudeSettings::~AltitudeSettings");
    }
}

IGSlider* AltitudeSettings::slider(int32_t id) const
{
    return root ? dynamic_cast<IGSlider*>(root->childFromID(id)) : nullptr;
}

IGButton* AltitudeSettings::button(int32_t id) const
{
    return root ? dynamic_cast<IGButton*>(root->childFromID(id)) : nullptr;
}

void AltitudeSettings::setDown(int32_t id, bool down)
{
    if (IGButton* b = button(id))
        b->checked = down && b->toggle;
}

void AltitudeSettings::setStaticTextFromSlider(int32_t sliderId, int32_t textId)
{
    TraceScope scope("AltitudeSettings::setStaticTextFromSlider");
    IGSlider* s = slider(sliderId);
    auto* text = root ? dynamic_cast<IGCaptionView*>(root->childFromID(textId)) : nullptr;
    if (!s || !text)
        return;
    char digits[16];
    // Sixteen bytes hold any int written with %d.
    std::snprintf(digits, sizeof digits, "%d", s->value);
    text->caption = digits;
}

void AltitudeSettings::reset()
{
    TraceScope scope("AltitudeSettings::reset");
    // Acts only while the map view's current state is still an altitude state and all three
    // sliders exist; a missing relative button counts as absolute mode.
    auto* state = mapView ? dynamic_cast<IGSetAltitudeMapViewState*>(mapView->getMapViewState()) : nullptr;
    IGSlider* brush = slider(BrushId);
    IGSlider* height = slider(HeightId);
    IGSlider* maxDiff = slider(MaxDiffId);
    IGButton* relative = button(RelativeId);
    if (state && brush && height && maxDiff)
        state->reset(brush->value, uint8_t(height->value), relative && relative->checked, uint8_t(maxDiff->value));
}

void AltitudeSettings::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("AltitudeSettings::onNotify");
    if (!sender)
        return;
    switch (sender->id) {
    case AbsoluteId:
    case RelativeId:
        // Only notification code 2 switches the mode; pressing either button releases the other.
        if (code == 2) {
            setDown(AbsoluteId, sender->id == AbsoluteId);
            setDown(RelativeId, sender->id == RelativeId);
            reset();
        }
        break;
    // Slider notices act on any code: the number beside the slider is rewritten and the state
    // reset.
    case MaxDiffId:
        setStaticTextFromSlider(MaxDiffId, MaxDiffOutId);
        reset();
        break;
    case HeightId:
        setStaticTextFromSlider(HeightId, HeightOutId);
        reset();
        break;
    case BrushId:
        setStaticTextFromSlider(BrushId, BrushOutId);
        reset();
        break;
    case BulldozeId:
        // Only notification code 2 bulldozes; without a height slider the saved height is used.
        if (code == 2)
            bulldoze(uint8_t(slider(HeightId) ? slider(HeightId)->value : altitudeToolSettings.height));
        break;
    default:
        break;
    }
}

void AltitudeSettings::bulldoze(uint8_t height)
{
    TraceScope scope("AltitudeSettings::bulldoze");
    auto* state = mapView ? dynamic_cast<IGSetAltitudeMapViewState*>(mapView->getMapViewState()) : nullptr;
    GameSession* session = mapView ? mapView->getPainter()->gameSession : nullptr;
    // Without an altitude state on top, or a session, nothing changes.
    if (!state || !session)
        return;
    const MapStore& map = session->mapStore;
    const int32_t width = int32_t(map.getWidth()), rows = int32_t(map.getHeight());
    // Visits every cell row by row; water cells are skipped and keep their height.
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (!mapView->isWater({x, y}))
                state->setAltitudeInRange({x, y}, height);
}
