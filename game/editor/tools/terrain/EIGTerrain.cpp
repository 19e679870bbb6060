/*
 * Builds the ground tool's panel from a dialog file, fills its list from the map manager's terrain
 * types grouped into class runs, and keeps a terrain brush map view state in step with the chosen
 * line and brush size. setType rebuilds the list and replaces the view's top state with a new
 * IGSetTerrainMapViewState; onNotify then updates that state in place when the list or the slider
 * changes. The text of each list line is the link between filling and choosing, because
 * generateAction parses the selected line back into a (class, index) action. The global
 * terrainTypeSelection carries the choice from one panel to the next, and the destructor pops the
 * brush state and clears the environment's pointer to the panel.
 */
#include "game/editor/tools/terrain/EIGTerrain.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/terrain/IGSetTerrainMapViewState.h"
#include "game/gfx/MapMgr.h"
#include "game/mapview/InGamePainter.h"
#include "game/state/EIGMapView.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGSlider.h"
#include "game/ui/SkinColours.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// Restored into the list by the constructor and written on each list selection notification, so a
// reopened panel starts on the last chosen line.
int32_t terrainTypeSelection = -1;

namespace {

constexpr const char* DialogFile = "terrain1024.dlg";

struct ClassTexts {
    unsigned header;
    unsigned type;
};
// For classes 0 to 3, the table string ids of the class header line and of each type line; classes
// of 4 or more get no words after their prefix.
constexpr ClassTexts Texts[] = {{41652, 41133}, {41653, 41134}, {41658, 41135}, {41659, 41136}};

// Joins the prefix and the table string, cut to 63 characters by snprintf; for a classValue of 4
// or more only the prefix remains.
std::string line(const char* prefix, uint32_t classValue, unsigned text)
{
    char buffer[64];
    const char* words = classValue < 4 ? loadTableString(text) : "";
    std::snprintf(buffer, sizeof buffer, "%s%s", prefix, words);
    return buffer;
}

// Reads decimal digits from at and leaves at on the first non-digit, returning 0 if there are
// none; for "12.3 - " from 0 it returns 12 and stops on the '.'.
uint32_t readNumber(const std::string& text, size_t& at)
{
    uint32_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        value = value * 10 + uint32_t(text[at++] - '0');
    return value;
}

} // namespace

EIGTerrain::EIGTerrain(int32_t id, IGViewBase* parent, Rect r, std::string caption, bool modal, bool titleButtons)
    : EditorDialogBase(id, parent, r, std::move(caption), modal, titleButtons)
{
    TraceScope scope("EIGTerrain::EIGTerrain");
    // The dialog file refers to controls by these names, so they are registered before loading and
    // cleared right after.
    const struct {
        const char* name;
        int32_t id;
    } symbols[] = {{"static_typelist", 210}, {"typelist", TypeListId}, {"static_brush", 220},
                   {"brushsize", BrushSizeId}, {"brush_out", BrushOutId}, {"preview", 230}};
    for (const auto& s : symbols)
        registerDialogSymbol(s.name, s.id);
    // The dialog is laid out in panel-local coordinates, not the panel's screen position.
    const Rect local{0, 0, r.width, r.height};
    root = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    // Owned by the panel; the destructor detaches it from the list before deleting it.
    items = new IGListItemStore(13);
    if (IGListBox* list = typeList()) {
        list->setItemStore(items);
        list->setShowFrame(true, ListFrameColour);
    }
    if (IGSlider* slider = brushSlider()) {
        slider->min = 1;
        slider->max = 8;
        // Keeps a value loaded from the dialog inside the new 1 to 8 range.
        slider->value = std::clamp(slider->value, 1, 8);
        slider->arrowStep = 1;
    }
    preview = new IGImage(PreviewId, root, Rect{5, 320, 192, 96}, "");
    if (IGListBox* list = typeList())
        list->setSelection(terrainTypeSelection);
    setType();
    setToolInfo("ei_ground.tga", loadTableString(47037));
}

EIGTerrain::~EIGTerrain()
{
    try {
        // Removes the brush state pushed by setType, but only when the view still has a state to
        // pop.
        if (EIGMapView* view = mapView(); view && !view->stateStack.empty())
            view->popMapViewState();
        // The list lets go of the store first, so it never points at deleted items.
        if (IGListBox* list = typeList())
            list->setItemStore(nullptr);
        delete items;
        items = nullptr;
        resetEditorStatusbarTool("");
        if (editorEnvironment && editorEnvironment->terrainPanel == this)
            editorEnvironment->terrainPanel = nullptr;
        // Saves the panel's position for the next terrain panel.
        terrainPanelRect.x = rect.x;
        terrainPanelRect.y = rect.y;
        refreshEditorEnvironment(true);
    } catch (...) {
        addTraceEntry("EIGTerrain::~EIGTerrain");
    }
}

IGListBox* EIGTerrain::typeList() const
{
    // Looked up through the dialog on each call; null when the dialog did not load or the control
    // has another type.
    return root ? dynamic_cast<IGListBox*>(dialogControl(root, TypeListId, DialogFile)) : nullptr;
}

IGSlider* EIGTerrain::brushSlider() const
{
    return root ? dynamic_cast<IGSlider*>(dialogControl(root, BrushSizeId, DialogFile)) : nullptr;
}

EIGMapView* EIGTerrain::mapView() const
{
    return editorEnvironment ? dynamic_cast<EIGMapView*>(editorEnvironment->mapView()) : nullptr;
}

void EIGTerrain::setType()
{
    TraceScope scope("EIGTerrain::setType");
    IGListBox* list = typeList();
    // Saved before the list is cleared, then restored by index once the new lines are in.
    const int32_t held = list ? list->getSelection() : -1;
    EIGMapView* view = mapView();
    if (view)
        view->popMapViewState();
    // Hides every control from 210 to 259; only the list and brush groups are shown again below.
    for (int32_t id = 210; id <= 259; ++id)
        if (IGViewBase* control = root->childFromID(id))
            control->setVisible(false);
    MapMgr* mapMgr = view ? view->getPainter()->mapMgr : nullptr;
    if (mapMgr)
        mapMgr->loadGroups();
    items->clear();
    uint32_t runIndex = 0;
    uint32_t previousClass = 0;
    for (int type = 0; mapMgr && type < MapMgr::TerrainTypeCount; ++type) {
        const MapMgr::TerrainType& t = mapMgr->terrainTypes[type];
        // The first type with no tiles ends the table.
        if (t.tileCount == 0)
            break;
        const uint32_t cls = t.classValue;
        // A run starts at type 0 and at each class change; classes 0, 0, 1 give "0. - ", "0.1 - ",
        // "0.2 - ", "1. - ", "1.1 - " when the header lines are added.
        if (type == 0 || cls != previousClass) {
            runIndex = 1;
            // A run whose first type's tile word carries bits 8 to 15 gets no class line.
            if (((mapMgr->tileClassWords[type] >> 8) & 0xFF) == 0) {
                char prefix[16];
                std::snprintf(prefix, sizeof prefix, "%u. - ", cls);
                items->addItem(line(prefix, cls, cls < 4 ? Texts[cls].header : 0), -1, 0, ListItemColour, nullptr, 0,
                               nullptr, nullptr);
            }
        }
        char prefix[24];
        // This "class.index - " prefix is what generateAction parses back.
        std::snprintf(prefix, sizeof prefix, "%u.%u - ", cls, runIndex);
        items->addItem(line(prefix, cls, cls < 4 ? Texts[cls].type : 0), -1, 0, ListItemColour, nullptr, 0, nullptr,
                       nullptr);
        ++runIndex;
        previousClass = cls;
    }
    EditInGameState* state = editorEnvironment ? editorEnvironment->state : nullptr;
    // The brush size lives in the editor state, so the slider and caption are set from it, not the
    // reverse.
    const int32_t size = editorTerrainBrushSize(state);
    for (int32_t id : {210, TypeListId})
        if (IGViewBase* control = root->childFromID(id))
            control->setVisible(true);
    if (list)
        list->setSelection(held);
    for (int32_t id : {220, BrushSizeId, BrushOutId})
        if (IGViewBase* control = root->childFromID(id))
            control->setVisible(true);
    if (IGSlider* slider = brushSlider())
        slider->value = std::clamp(size, slider->min, slider->max);
    if (auto* out = dynamic_cast<IGCaptionView*>(root->childFromID(BrushOutId)))
        out->caption = std::to_string(size);
    setBrush();
    const uint32_t action = generateAction();
    preview->setImage(loadPreview(action));
    if (view) {
        // The action's high byte is passed as the terrain class and its low byte as the tile.
        auto* brush = new IGSetTerrainMapViewState(view, int32_t(action >> 8), int32_t(action & 0xFF),
                                                   uint32_t(editorTerrainBrushSize(state)));
        // Whatever state is still on top is replaced, so only one brush state is left stacked.
        if (!view->stateStack.empty())
            view->popMapViewState();
        view->pushMapViewState(brush);
    }
}

uint32_t EIGTerrain::generateAction()
{
    TraceScope scope("EIGTerrain::generateAction");
    IGListBox* list = typeList();
    const int32_t index = list ? list->getSelection() : -1;
    // No selection or an index past the items gives action 0.
    if (index < 0 || index >= items->getItemCount())
        return 0;
    const std::string& text = items->getItemText(index);
    size_t at = 0;
    const uint32_t a = readNumber(text, at);
    uint32_t b = 0;
    // A header line such as "2. - " has no digits after the '.', so b stays 0 and the action is
    // 512; "2.3 - " gives 515.
    if (at < text.size() && text[at] == '.') {
        ++at;
        b = readNumber(text, at);
    }
    return a << 8 | b;
}

void EIGTerrain::setBrush()
{
    TraceScope scope("EIGTerrain::setBrush");
    IGSlider* slider = brushSlider();
    if (!slider)
        return;
    // Echoes the slider in its caption and stores it in the editor state, where setType and
    // onNotify read it back.
    if (auto* out = dynamic_cast<IGCaptionView*>(root->childFromID(BrushOutId)))
        out->caption = std::to_string(slider->value);
    setEditorTerrainBrushSize(editorEnvironment ? editorEnvironment->state : nullptr, slider->value);
}

IGImageResource* EIGTerrain::loadPreview(uint32_t action)
{
    TraceScope scope("EIGTerrain::loadPreview");
    char name[32];
    // Two digits each from the action's parts; action 515 gives "terrain0203.tga".
    std::snprintf(name, sizeof name, "terrain%02u%02u.tga", action >> 8, action & 0x0F);
    return loadImage(name);
}

void EIGTerrain::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EIGTerrain::onNotify");
    if (!sender)
        return;
    EIGMapView* view = mapView();
    auto* brush = view ? dynamic_cast<IGSetTerrainMapViewState*>(view->getMapViewState()) : nullptr;
    EditInGameState* state = editorEnvironment ? editorEnvironment->state : nullptr;
    // From the list only code 10 is handled; the slider is handled for any code.
    if (sender->id == TypeListId && code == 10) {
        const uint32_t action = generateAction();
        preview->setImage(loadPreview(action));
        if (IGListBox* list = typeList())
            terrainTypeSelection = list->getSelection();
        // The existing brush state is updated in place, not replaced.
        if (brush)
            brush->setTerrainBrush(int32_t(action >> 8), int32_t(action & 0xFF),
                                   uint32_t(editorTerrainBrushSize(state)));
    } else if (sender->id == BrushSizeId) {
        setBrush();
        const uint32_t action = generateAction();
        if (brush)
            brush->setTerrainBrush(int32_t(action >> 8), int32_t(action & 0xFF),
                                   uint32_t(editorTerrainBrushSize(state)));
    }
}
