/*
 * Owns the single editor frame held in editorEnvironment. createEditorEnvironment builds the three
 * bars over editorScreenRect. selectTool closes every open panel and then opens the one for the
 * chosen tool. shutdownEditorEnvironment closes the panels before it deletes the frame and its
 * bars. The free functions at the end forward to the frame or to the current editor state. They do
 * nothing when that is absent, except that refreshEditorEnvironment still recomputes
 * editorScreenRect from the painter's display size.
 */
#include "game/editor/EditorEnvironment.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorMenuBar.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "game/editor/tools/altitude/AltitudeSettings.h"
#include "game/editor/tools/building/CBuildingPlacer.h"
#include "game/editor/tools/eraser/EraserSettings.h"
#include "game/editor/tools/move/ODragDropMapViewState.h"
#include "game/editor/tools/resource/ResourcePlacer.h"
#include "game/editor/tools/road/RoadPlaceSettings.h"
#include "game/editor/tools/robber/RobberPlacer.h"
#include "game/editor/tools/terrain/EIGTerrain.h"
#include "game/editor/tools/unit/UnitPlacer.h"
#include "game/mapview/IGMapView.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/state/EditorOwnCalls.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGNodeProgressBar.h"
#include "game/ui/IGViewEnvironment.h"

EditorEnvironment* editorEnvironment = nullptr;
Rect editorScreenRect;

Rect terrainPanelRect{0, 0, 200, 420};
// Taller than the lists alone by the captions' row above them.
Rect eraserPanelRect{100, 100, 225, 140};
Rect roadPanelRect{100, 100, 200, 150};
Rect altitudePanelRect{100, 100, 300, 200};
// Wider than the type list and the toggle alone need, by the toggle's caption between them.
Rect resourcePanelRect{100, 100, 300, 380};
Rect buildingPanelRect{100, 100, 300, 380};
Rect unitPanelRect{100, 100, 300, 380};
Rect robberPanelRect{100, 100, 250, 380};

namespace {

template <typename Panel>
void deletePanel(Panel*& slot)
{
    // The panel's destructor empties the slot itself; the copy keeps this safe either way.
    Panel* panel = slot;
    slot = nullptr;
    delete panel;
}

// The bars stack from the top: the menu bar at y 0, the tool bar directly below it at 35, and the
// status bar against the bottom edge.
constexpr int32_t MenuBarHeight = 35;
constexpr int32_t ToolBarHeight = 70;
constexpr int32_t StatusBarHeight = 36;


} // namespace

const char* editorToolIcon(EditorToolId tool)
{
    static const char* const icons[] = {"ei_ground.tga",    "ei_move.tga",      "ei_eraser.tga",
                                        "ei_roads.tga",     "ei_heights.tga",   "ei_resources.tga",
                                        "ei_buildings.tga", "ei_units.tga",     "ei_robbers.tga"};
    // Tools 7 to 15 map to the array by offset. Ground (7) gives index 0, ei_ground.tga, and
    // Robbers (15) gives index 8, ei_robbers.tga; anything else gives the empty string.
    if (tool < EditorTool::First || tool > EditorTool::Last)
        return "";
    return icons[tool - EditorTool::First];
}

EditorEnvironment::EditorEnvironment(EditInGameState* editorState)
{
    TraceScope scope("EditorEnvironment::EditorEnvironment");
    state = editorState;
    // Without a state there is no session, and notifyObjectSelected then does nothing.
    gameSession = editorState ? editorState->getSession() : nullptr;
    const int32_t w = editorScreenRect.width;
    const int32_t h = editorScreenRect.height;
    menuBar = new EditorMenuBar(Rect{0, 0, w, MenuBarHeight}, this);
    toolBar = new EditorToolBar(Rect{0, MenuBarHeight, w, ToolBarHeight}, this);
    // Example: on a 1024 by 768 screen the menu bar spans y 0 to 35, the tool bar 35 to 105 and
    // the status bar 732 to 768. editorScreenRect is read as it stands; createEditorEnvironment
    // refreshes it only after the bars are built.
    statusBar = new EditorStatusBar(Rect{0, h - StatusBarHeight, w, StatusBarHeight}, this);
    // barFont is set by loadBarFont, which createEditorEnvironment calls before building the
    // frame.
    for (IGViewBase* bar : bars())
        if (bar)
            bar->font = barFont;
}

EditorEnvironment::~EditorEnvironment()
{
    try {
        // Each pointer is nulled right after its delete, so nothing reaches a freed bar while the
        // others are deleted.
        delete toolBar;
        toolBar = nullptr;
        delete menuBar;
        menuBar = nullptr;
        delete statusBar;
        statusBar = nullptr;
    } catch (...) {
        addTraceEntry("EditorEnvironment::~EditorEnvironment");
    }
}

std::array<IGViewBase*, 3> EditorEnvironment::bars() const
{
    return {toolBar, statusBar, menuBar};
}

IGViewBase* EditorEnvironment::rootView() const
{
    // The frame keeps no root of its own; it is whatever view environment is current at the call.
    return currentEnvironment;
}

IGMapView* EditorEnvironment::mapView() const
{
    // The state's own map view is used first. Otherwise the first direct child of the root that is
    // a map view is used; the search goes only one level deep.
    if (state && state->getMapView())
        return state->getMapView();
    IGViewBase* root = rootView();
    if (!root)
        return nullptr;
    for (IGViewBase* child = root->firstChild; child; child = child->next)
        if (auto* view = dynamic_cast<IGMapView*>(child))
            return view;
    return nullptr;
}

void EditorEnvironment::allowUserInput(bool allow)
{
    TraceScope scope("EditorEnvironment::allowUserInput");
    for (IGViewBase* bar : bars())
        if (bar)
            bar->setActive(allow);
}

void EditorEnvironment::updateGUI()
{
    TraceScope scope("EditorEnvironment::updateGUI");
    if (menuBar)
        menuBar->refreshMe();
    if (toolBar)
        toolBar->refreshMe();
    if (statusBar)
        statusBar->refreshMe();
}

void EditorEnvironment::closeEditorDialogs()
{
    // Every slot is null afterwards, and the map view is flushed only once all the panels are
    // gone.
    deletePanel(unitPanel);
    deletePanel(buildingPanel);
    deletePanel(resourcePanel);
    deletePanel(robberPanel);
    deletePanel(eraserPanel);
    deletePanel(terrainPanel);
    deletePanel(roadPanel);
    deletePanel(altitudePanel);
    if (IGMapView* view = mapView())
        view->flushMapViewStateStack();
}

void EditorEnvironment::refreshActiveTools()
{
    TraceScope scope("EditorEnvironment::refreshActiveTools");
    // A unit or building panel may close itself here; its destructor empties its slot.
    if (unitPanel)
        unitPanel->doRefresh();
    if (buildingPanel)
        buildingPanel->doRefresh();
    if (resourcePanel)
        resourcePanel->doRefresh();
    if (robberPanel)
        robberPanel->doRefresh();
}

void EditorEnvironment::selectTool(EditorToolId tool)
{
    // Every panel closes first, even when the id is invalid or its panel cannot open, so a call
    // leaves at most the chosen tool's panel.
    closeEditorDialogs();
    if (tool < EditorTool::First || tool > EditorTool::Last) {
        logPrintf("invalid - tool does not exist\n");
        return;
    }
    switch (tool) {
    case EditorTool::Move:
        // Move opens no panel; it only starts the drag-and-drop tool.
        startObjectDragDrop();
        break;
    case EditorTool::Eraser:
        eraserPanel = new EraserSettings(this);
        break;
    case EditorTool::Ground:
        terrainPanel = new EIGTerrain(EIGTerrain::Id, rootView(), terrainPanelRect, loadTableString(41101), false, true);
        break;
    case EditorTool::Roads:
        roadPanel = new RoadPlaceSettings(roadPanelRect, this);
        break;
    case EditorTool::Heights:
        altitudePanel = new AltitudeSettings(altitudePanelRect, this);
        break;
    case EditorTool::Resources:
        resourcePanel = new ResourcePlacer(resourcePanelRect, this);
        break;
    case EditorTool::Buildings:
        // Buildings and units need at least one player in the document; with none, no panel opens.
        if (editorPlayerCount(state) > 0)
            buildingPanel = new CBuildingPlacer(buildingPanelRect, this);
        break;
    case EditorTool::Units:
        if (editorPlayerCount(state) > 0)
            unitPanel = new UnitPlacer(unitPanelRect, this);
        break;
    case EditorTool::Robbers: {
        TraceScope scope("RobberPlacer::RobberPlacer");
        robberPanel = new RobberPlacer(robberPanelRect, this);
        break;
    }
    default:
        logPrintf("tool %d: its panel is not part of the editor yet\n", tool);
        break;
    }
}

void EditorEnvironment::notifyObjectSelected()
{
    TraceScope scope("EditorEnvironment::notifyObjectSelected");
    if (!gameSession || !state)
        return;
    // The unit dialog opens only for the editor's own map view class, and only while no object
    // drag is in progress.
    if (auto* view = dynamic_cast<EIGMapView*>(mapView()); view && !objectDragActive)
        view->createUnitDialog(false);
}

void loadBarFont()
{
    barFont = loadFont("albertus_M_10");
}

bool createEditorEnvironment()
{
    TraceScope scope("createEditorEnvironment");
    // A second start replaces the frame: the old one and its bars go first.
    if (editorEnvironment)
        shutdownEditorEnvironment();
    loadBarFont();
    installEditorOwnCalls();
    logPrintf("creating editor environment ...\n");
    editorEnvironment = new EditorEnvironment(currentEditorState());
    // A frame that has just been built has no panels yet, so this refresh only updates the bars.
    refreshEditorEnvironment(true);
    return true;
}

bool shutdownEditorEnvironment()
{
    TraceScope scope("shutdownEditorEnvironment");
    logPrintf("shutdown editor environment...\n");
    // The state's unit dialog is closed even when no frame exists.
    if (EditInGameState* state = currentEditorState())
        state->closeUnitDialog();
    if (editorEnvironment) {
        editorEnvironment->closeEditorDialogs();
        // The global is cleared before the delete, so any free function reached while the frame is
        // destroyed finds no frame.
        EditorEnvironment* frame = editorEnvironment;
        editorEnvironment = nullptr;
        delete frame;
    }
    return true;
}

void refreshEditorEnvironment(bool refreshTools)
{
    TraceScope scope("refreshEditorEnvironment");
    // The screen rect follows the display even without a frame; with no painter it keeps its last
    // value.
    if (thePainterEnvironment)
        editorScreenRect = Rect{0, 0, thePainterEnvironment->displayWidth, thePainterEnvironment->displayHeight};
    if (!editorEnvironment)
        return;
    editorEnvironment->updateGUI();
    if (refreshTools)
        editorEnvironment->refreshActiveTools();
}

void closeEditorDialogs()
{
    TraceScope scope("closeEditorDialogs");
    if (editorEnvironment)
        editorEnvironment->closeEditorDialogs();
}

void setEditorStatusbarText(std::string text)
{
    TraceScope scope("setEditorStatusbarText");
    if (editorEnvironment && editorEnvironment->statusBar)
        editorEnvironment->statusBar->caption = text;
}

void resetEditorStatusbarTool(const std::string& iconFileName)
{
    if (editorEnvironment && editorEnvironment->statusBar)
        editorEnvironment->statusBar->setToolIcon(iconFileName);
}

void setEditorProgressVisible(bool visible)
{
    if (editorEnvironment && editorEnvironment->statusBar && editorEnvironment->statusBar->progressBar)
        editorEnvironment->statusBar->progressBar->setVisible(visible);
}

void setEditorProgress(int count)
{
    if (editorEnvironment && editorEnvironment->statusBar && editorEnvironment->statusBar->progressBar)
        editorEnvironment->statusBar->progressBar->setProgress(count);
}

void setEditorFullscreen(bool on)
{
    TraceScope scope("setEditorFullscreen");
    if (EditInGameState* state = currentEditorState()) {
        if (on)
            state->closeUnitDialog();
        state->editorFullscreen = on;
    }
}

void setStartPos()
{
    TraceScope scope("setStartPos");
    EditInGameState* state = currentEditorState();
    const int32_t actual = editorActualPlayer(state);
    IGMapView* view = state ? state->getMapView() : nullptr;
    // The current player's number must index players. The start position stored is the map view's
    // current scroll position.
    if (!state || actual <= 0 || actual >= int32_t(state->players.size()) || !view)
        return;
    state->players[size_t(actual)].startPos = StartPosition{view->scrollPosition[0], view->scrollPosition[1]};
}

void notifyObjectSelected()
{
    TraceScope scope("notifyObjectSelected");
    if (editorEnvironment)
        editorEnvironment->notifyObjectSelected();
}

void selectEditorTool(EditorToolId tool)
{
    if (editorEnvironment && !editorFullscreenOn(editorEnvironment->state))
        editorEnvironment->selectTool(tool);
}

void handleEditorContextMenu(uint32_t)
{
    TraceScope scope("handleEditorContextMenu");
}
