// The editor's frame: the menu bar, the tool bar and the status bar around
// the map view, and the panel of the tool in use. Every editor part reaches
// it through the free functions below, each harmless while no frame exists.
#pragma once

#include "functional/render/Rect.h"
#include "game/core/Point.h"
#include "game/ui/FontCache.h"

#include <array>
#include <cstdint>
#include <string>

class AltitudeSettings;
class BitMapFont;
class CBuildingPlacer;
class EIGTerrain;
class EditInGameState;
class EditorMenuBar;
class EditorStatusBar;
class EditorToolBar;
class EraserSettings;
class GameSession;
class IGMapView;
class IGViewBase;
class ResourcePlacer;
class RoadPlaceSettings;
class RobberPlacer;
class UnitPlacer;

// The tools in tool-bar order.
using EditorToolId = int32_t;
namespace EditorTool {
constexpr EditorToolId Ground = 7;
constexpr EditorToolId Move = 8;
constexpr EditorToolId Eraser = 9;
constexpr EditorToolId Roads = 10;
constexpr EditorToolId Heights = 11;
constexpr EditorToolId Resources = 12;
constexpr EditorToolId Buildings = 13;
constexpr EditorToolId Units = 14;
constexpr EditorToolId Robbers = 15;
constexpr EditorToolId First = Ground;
constexpr EditorToolId Last = Robbers;
} // namespace EditorTool

// The tool's icon as the tool bar and the status bar show it; empty outside 7..15.
const char* editorToolIcon(EditorToolId tool);

class EditorEnvironment {
public:
    // A frame without bars, for the dialogs that only need its input switch.
    EditorEnvironment() = default;
    // Builds the three bars over editorScreenRect as children of the state's root view.
    explicit EditorEnvironment(EditInGameState* state);
    ~EditorEnvironment();
    EditorEnvironment(const EditorEnvironment&) = delete;
    EditorEnvironment& operator=(const EditorEnvironment&) = delete;

    // Sets the active flag of the tool bar, the status bar and the menu bar, each that exists.
    void allowUserInput(bool allow);
    void updateGUI();
    // Deletes every panel, then flushes the map view's states back to its base state.
    void closeEditorDialogs();
    void refreshActiveTools();
    void selectTool(EditorToolId tool);
    void notifyObjectSelected();

    // The parent of the bars and panels: the root view of the current tree.
    IGViewBase* rootView() const;
    // The editor's map view among the root view's children, or null.
    IGMapView* mapView() const;

    // Tool bar, status bar, menu bar: the order in which input is switched.
    std::array<IGViewBase*, 3> bars() const;

    UnitPlacer* unitPanel = nullptr;
    CBuildingPlacer* buildingPanel = nullptr;
    ResourcePlacer* resourcePanel = nullptr;
    RobberPlacer* robberPanel = nullptr;
    EraserSettings* eraserPanel = nullptr;
    EIGTerrain* terrainPanel = nullptr;
    RoadPlaceSettings* roadPanel = nullptr;
    AltitudeSettings* altitudePanel = nullptr;
    GameSession* gameSession = nullptr;
    EditInGameState* state = nullptr;
    EditorMenuBar* menuBar = nullptr;
    EditorStatusBar* statusBar = nullptr;
    EditorToolBar* toolBar = nullptr;
};

// Null before the editor starts and after it has shut down.
extern EditorEnvironment* editorEnvironment;

// {0, 0, display width, display height}.
extern Rect editorScreenRect;

// Where each tool's panel opens next; a closing panel writes its position back.
extern Rect terrainPanelRect;
extern Rect eraserPanelRect;
extern Rect roadPanelRect;
extern Rect altitudePanelRect;
extern Rect resourcePanelRect;
extern Rect buildingPanelRect;
extern Rect unitPanelRect;
extern Rect robberPanelRect;

// Sets barFont (game/ui/FontCache.h).
void loadBarFont();

bool createEditorEnvironment();
bool shutdownEditorEnvironment();
void refreshEditorEnvironment(bool refreshTools);
void closeEditorDialogs();
void setEditorStatusbarText(std::string text);
// The empty name hides the icon, clears the text and unmarks the tool buttons.
void resetEditorStatusbarTool(const std::string& iconFileName);
void setEditorProgressVisible(bool visible);
void setEditorProgress(int count);
// Both work on the editor state and need no frame.
void setEditorFullscreen(bool on);
void setStartPos();
void notifyObjectSelected();
// Refused while a full-screen editor dialog is open.
void selectEditorTool(EditorToolId tool);
// The editor shows no context menu on the map.
void handleEditorContextMenu(uint32_t keyCode);
