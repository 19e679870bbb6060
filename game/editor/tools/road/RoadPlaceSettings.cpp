/*
 * The roads tool's panel. The constructor pushes a road placing state on the editor's map view,
 * loads the two-button dialog and shows building mode. A notification from either button updates
 * the buttons' look and switches that state between building and removing. The destructor pops the
 * view's top state, records where the panel stood and clears the environment's pointer to it.
 */
#include "game/editor/tools/road/RoadPlaceSettings.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/road/IGRoadPlaceMapViewState.h"
#include "game/mapview/IGMapView.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGImage.h"

RoadPlaceSettings::RoadPlaceSettings(Rect r, EditorEnvironment* environment)
    : EditorDialogBase(Id, environment ? environment->rootView() : nullptr, r, loadTableString(41186), false, true),
      frame_(environment)
{
    TraceScope scope("RoadPlaceSettings::RoadPlaceSettings");
    mapView = frame_ ? frame_->mapView() : nullptr;
    // Does nothing when the environment or its map view is missing.
    startRoadPlacer(mapView);
    // The names are registered before the dialog file is loaded so its "set" and "remove" buttons
    // get these ids, and cleared right after.
    registerDialogSymbol("set", SetId);
    registerDialogSymbol("remove", RemoveId);
    const Rect local{0, 0, r.width, r.height};
    root = loadDialog("roadplacer.dlg", this, &local);
    setToolInfo("ei_roads.tga", loadTableString(47038));
    clearDialogSymbols();
    showMode(false);
}

RoadPlaceSettings::~RoadPlaceSettings()
{
    try {
        if (mapView)
            mapView->popMapViewState();
        // The panel's position is kept for the next time it opens.
        roadPanelRect.x = rect.x;
        roadPanelRect.y = rect.y;
        if (frame_ && frame_->roadPanel == this)
            frame_->roadPanel = nullptr;
        resetEditorStatusbarTool("");
    } catch (...) {
        addTraceEntry("RoadPlaceSettings::~RoadPlaceSettings");
    }
}

void RoadPlaceSettings::showMode(bool remove)
{
    // A push button stays up; only a toggle button shows the mode.
    for (int32_t id : {SetId, RemoveId})
        if (auto* button = dynamic_cast<IGButton*>(root ? root->childFromID(id) : nullptr))
            button->checked = button->toggle && (id == RemoveId) == remove;
}

void RoadPlaceSettings::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("RoadPlaceSettings::onNotify");
    // Only notification code 2 from one of the two buttons acts; everything else is ignored.
    if (!sender || code != 2 || (sender->id != SetId && sender->id != RemoveId))
        return;
    const bool remove = sender->id == RemoveId;
    showMode(remove);
    setRoadRemoving(mapView, remove);
}
