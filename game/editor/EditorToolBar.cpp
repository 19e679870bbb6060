/*
 * Builds and drives the editor's tool bar below the menu strip. The constructor reads the named
 * controls from "toolbar.dlg", then adds the player combo, one button per editor tool and the
 * player's flag. onNotify routes clicks: tool buttons select a tool through the environment, and
 * the other controls handle fog, player choice, zoom, undo, start positions and the document kind.
 * While the combo's list is open, the bar grows to openRect and moves to the top, and its former
 * depth is kept in depthBeforeList until restoreDepth puts it back. refreshMe rebuilds the player
 * list and enables controls by player count, undo stack and document kind, and it also lays the
 * bar out again.
 */
#include "game/editor/EditorToolBar.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/core/CommandMap.h"
#include "game/core/LevelOfDetail.h"
#include "game/db/DataBase.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/UndoStack.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/IGMapViewState.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"
#include "game/ui/SkinColours.h"
#include "platform/Window.h"

namespace {

constexpr const char* DialogFile = "toolbar.dlg";

struct Symbol {
    const char* name;
    int32_t id;
};
// These names let the dialog file point at controls with the class's ids; the table is cleared
// right after loading.
constexpr Symbol Symbols[] = {{"fow", EditorToolBar::FogId},           {"zoomin", EditorToolBar::ZoomInId},
                              {"zoomnrm", EditorToolBar::ZoomNormalId}, {"zoomout", EditorToolBar::ZoomOutId},
                              {"undo", EditorToolBar::UndoId},          {"undoall", EditorToolBar::UndoAllId},
                              {"StartPos", EditorToolBar::StartPosId},  {"scrollStart", EditorToolBar::ScrollStartId},
                              {"edittype", EditorToolBar::EditTypeId}};

struct ToolButtonLook {
    unsigned hint;
    const char* standard;
    const char* checked;
    const char* disabled;
};
// Row i dresses the i-th tool button, so rows follow tool ids from EditorTool::First; rows 6 and 7
// are the buildings and units tools that refreshMe switches.
constexpr ToolButtonLook ToolLooks[] = {
    {41101, "ei_ground.tga", "ei_ground_high.tga", nullptr},
    {41110, "ei_move.tga", "ei_move_high.tga", nullptr},
    {41512, "ei_eraser.tga", "ei_eraser_high.tga", nullptr},
    {41186, "ei_roads.tga", "ei_roads_high.tga", nullptr},
    {41126, "ei_heights.tga", "ei_heights_high.tga", nullptr},
    {41108, "ei_resources.tga", "ei_resources_high.tga", nullptr},
    {60000, "ei_buildings.tga", "ei_buildings_high.tga", "buildings_dis.tga"},
    {41102, "ei_units.tga", "ei_units_high.tga", "units_dis.tga"},
    {41111, "ei_robbers.tga", "ei_robbers_high.tga", "robbers_dis.tga"},
};
constexpr size_t BuildingsEntry = 6;
constexpr size_t UnitsEntry = 7;

// Indexed by the tribe id divided by 100, minus one, in refreshMe.
const char* const FlagPictures[] = {"MM_FG_Volk_00.tga", "MM_FG_Volk_10.tga", "MM_FG_Volk_20.tga"};

// The view's own switch: a button's would also drop its checked mark.
void setViewActive(IGViewBase* view, bool on)
{
    if (view)
        view->setActive(on);
}

} // namespace

EditorToolBar::EditorToolBar(Rect r, EditorEnvironment* environment)
    : IGCaptionView(Id, environment ? environment->rootView() : nullptr, r, "")
{
    TraceScope scope("EditorToolBar::EditorToolBar");
    frame = environment;
    state = currentEditorState();
    gameSession = state ? state->getSession() : nullptr;
    for (const Symbol& s : Symbols)
        registerDialogSymbol(s.name, s.id);
    // The dialog is laid out in the bar's own coordinates, from its top-left corner.
    const Rect local{0, 0, r.width, r.height};
    dialog = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    playerItems = new IGListItemStore(13);
    // The combo sits at x 60, right of the flag at x 5, which is 38 wide.
    playerCombo = new IGComboBox(PlayerListId, this, Rect{60, 1, 155, 125}, 16, 0);
    playerCombo->setItemStore(playerItems, false);
    playerCombo->setEditable(false);
    playerCombo->setHint(loadTableString(41124));
    const struct {
        int32_t id;
        unsigned hint;
    } hints[] = {{FogId, 47015}, {StartPosId, 41513}, {ScrollStartId, 41515}, {UndoAllId, 41154}, {EditTypeId, 41636}};
    for (const auto& h : hints)
        if (IGViewBase* view = control(h.id))
            view->setHint(loadTableString(h.hint));
    if (auto* undo = dynamic_cast<IGCaptionView*>(control(UndoId)))
        undo->caption = loadTableString(41153);
    if (auto* editType = dynamic_cast<IGCoolButton*>(control(EditTypeId))) {
        editType->standardPicture = loadImage("buttunskill_down.tga");
        editType->standardPictureOffset = {0, 0};
        editType->pressedPicture = loadImage("buttunskill_norm.tga");
        editType->pressedPictureOffset = {0, 0};
    }
    BitMapFont* barsFont = loadFont("albertus_M_10");
    // One button per tool id, 35 pixels apart: x is tool*35+30, so the id's value decides the
    // place.
    for (EditorToolId tool = EditorTool::First; tool <= EditorTool::Last; ++tool) {
        auto* button = new IGCoolButton(tool, this, Rect{tool * 35 + 30, 30, 35, 35}, false, "");
        button->font = barsFont;
        toolButtons.push_back(button);
    }
    for (size_t i = 0; i < toolButtons.size(); ++i) {
        IGCoolButton* button = toolButtons[i];
        const ToolButtonLook& look = ToolLooks[i];
        button->setHint(loadTableString(look.hint));
        button->standardPicture = loadImage(look.standard);
        button->onOverlayPicture = loadImage(look.checked);
        if (look.disabled)
            button->disabledPicture = loadImage(look.disabled);
    }
    playerFlag = new IGImage(FlagId, this, Rect{5, 2, 38, 38}, "");
    if (BitMapFont* small = loadFont("small"))
        for (int32_t id : {UndoId, StartPosId, ScrollStartId, EditTypeId})
            if (IGViewBase* view = control(id))
                view->font = small;
    refreshMe();
}

EditorToolBar::~EditorToolBar()
{
    // An exception while cleaning up is only traced, so none leaves the destructor.
    try {
        delete playerItems;
        playerItems = nullptr;
        toolButtons.clear();
    } catch (...) {
        addTraceEntry("EditorToolBar::~EditorToolBar");
    }
}

IGViewBase* EditorToolBar::control(int32_t id) const
{
    return dialog ? dialog->childFromID(id) : nullptr;
}

void EditorToolBar::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EditorToolBar::onNotify");
    // The bar grows to openRect, 195 high, so the combo's list lies inside it. The depth is saved
    // only if none is saved yet, so a repeated open keeps the first value for restoreDepth.
    if (code == IGComboBox::OPENED) {
        rect = openRect;
        onPosition();
        // The list reaches below the bar, where a tool panel may lie: in
        // front of it the list shows whole and takes the clicks on its rows.
        if (depthBeforeList < 0)
            depthBeforeList = depth();
        moveTop();
    } else if (code == IGComboBox::CLOSED) {
        rect = closedRect;
        onPosition();
        restoreDepth();
    }
    if (!sender)
        return;
    const int32_t id = sender->id;
    // The guard tells whether the bar survived selectTool; only then are its buttons touched.
    if (id >= EditorTool::First && id <= EditorTool::Last && code == 2) {
        ViewLifeGuard alive(this);
        if (frame)
            frame->selectTool(id);
        if (!alive.alive())
            return;
        for (IGCoolButton* button : toolButtons)
            button->checked = false;
        // Every mark is cleared and only the chosen button is checked, and only when it is a
        // toggle button.
        IGCoolButton* chosen = toolButtons[size_t(id - EditorTool::First)];
        if (chosen->toggle)
            chosen->checked = true;
        return;
    }
    const int32_t players = editorPlayerCount(state);
    const int32_t current = editorActualPlayer(state);
    switch (id) {
    case FogId:
        if (code == 2) {
            closeDropDown();
            auto* fog = dynamic_cast<IGButton*>(sender);
            // A checked fog button passes the current player plus 3, so player 2 gives 5;
            // unchecked passes 0.
            setFogOfWarPlayer(fog && fog->checked ? uint8_t(current + 3) : 0);
        }
        break;
    case PlayerListId:
        if (code == 10) {
            // Combo rows count from 0 and players from 1: row 0 selects player 1.
            editorSetActualPlayer(state, playerCombo->getSelection() + 1);
            refreshEditorEnvironment(true);
        }
        break;
    case ZoomInId:
        // The zoom buttons act as keypad presses handed to the map view state's press handler.
        if (code == 2)
            zoomKey(platform::keys::KeypadPlus);
        break;
    case ZoomNormalId:
        if (code == 2)
            zoomKey(platform::keys::KeypadMultiply);
        break;
    case ZoomOutId:
        if (code == 2)
            zoomKey(platform::keys::KeypadMinus);
        break;
    case UndoId:
        if (code == 2) {
            closeDropDown();
            undoLastAction();
        }
        break;
    case UndoAllId:
        if (code == 2) {
            closeDropDown();
            undoAll();
        }
        break;
    case StartPosId:
        // Does nothing without players.
        if (code == 2 && players > 0) {
            closeDropDown();
            setStartPos();
        }
        break;
    case ScrollStartId:
        if (code == 2)
            editorScrollToStartPos(state, current);
        break;
    case EditTypeId:
        if (code == 2) {
            // Switches between map and mission documents only; other kinds do nothing, and the
            // screen is refreshed only when the switch succeeds.
            const int32_t kind = editorDocumentKind(state);
            if ((kind == MissionDocument || kind == MapDocument) &&
                switchEditorMode(kind == MissionDocument ? MapDocument : MissionDocument))
                refreshEditorEnvironment(true);
        }
        break;
    default:
        break;
    }
}

void EditorToolBar::zoomKey(int32_t key)
{
    closeDropDown();
    IGMapView* view = frame ? frame->mapView() : nullptr;
    // Without a map view or view state, the key is dropped after the list closes.
    if (IGMapViewState* mapState = view ? view->getMapViewState() : nullptr)
        mapState->onPress(Point<int>{0, 0}, key);
}

void EditorToolBar::onPaint()
{
    TraceScope scope("EditorToolBar::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    fillRect(pc, Rect{0, 0, rect.width, rect.height}, PanelBackground);
}

void EditorToolBar::onLeave()
{
    TraceScope scope("EditorToolBar::onLeave");
}

bool EditorToolBar::onMove(const Point<int>& p)
{
    TraceScope scope("EditorToolBar::onMove");
    Rect absolute;
    getAbsolutePosition(absolute);
    if (IGMapView* view = frame ? frame->mapView() : nullptr)
        view->onMove({p.x + absolute.x, p.y + absolute.y});
    return true;
}

bool EditorToolBar::onPress(const Point<int>&, int32_t)
{
    TraceScope scope("EditorToolBar::onPress");
    // A press on the bar itself closes the combo's list and stops there.
    closeDropDown();
    return true;
}

// Back behind the panels it lay behind, so that none stays half hidden
// under the bar once the list is gone.
void EditorToolBar::restoreDepth()
{
    if (depthBeforeList < 0)
        return;
    moveToDepth(depthBeforeList);
    depthBeforeList = -1;
}

void EditorToolBar::closeDropDown()
{
    if (playerCombo && playerCombo->isOpen)
        playerCombo->setOpen(false, true);
}

void EditorToolBar::refreshMe()
{
    TraceScope scope("EditorToolBar::refreshMe");
    // The combo's rows are rebuilt from scratch on each refresh, one per player in number order.
    playerItems->clear();
    const int32_t players = editorPlayerCount(state);
    const bool hasPlayers = players > 0;
    IGCoolButton* buildings = toolButtons[BuildingsEntry];
    IGCoolButton* units = toolButtons[UnitsEntry];
    if (hasPlayers) {
        setViewActive(control(FogId), true);
        setViewActive(playerCombo, true);
        for (int32_t number = 1; number <= players; ++number)
            playerItems->addItem(editorPlayerName(state, number), 0, 0, ListItemColour, nullptr, 0, nullptr, nullptr);
        const int32_t current = editorActualPlayer(state);
        // A current player below 1 selects row 0.
        playerCombo->setSelection(current < 1 ? 0 : current - 1, false);
        setViewActive(control(StartPosId), true);
        setViewActive(control(ScrollStartId), true);
        setViewActive(buildings, true);
        setViewActive(units, true);
        std::string flag;
        if (gameSession && gameSession->database) {
            const RecordHandle record = editorPlayerRecord(state, current);
            // A player's tribe is its child in "player2tribe", as the session links it.
            const RecordHandle tribe =
                record ? gameSession->database->firstChild(record, gameSession->relations.player2tribe) : 0;
            const auto* data = static_cast<const uint8_t*>(gameSession->getRecordData(tribe));
            // The tribe id divided by 100 picks the flag: 205 gives 2 and FlagPictures[1]. Outside
            // 1 to 3, or without tribe data, the name stays empty.
            const unsigned people = data ? unsigned(readField(data, Fields::Tribes::TribeId)) / 100 : 0;
            if (people >= 1 && people <= 3)
                flag = FlagPictures[people - 1];
        }
        setViewActive(playerFlag, true);
        playerFlag->setVisible(true);
        playerFlag->setImage(loadImage(flag));
    } else {
        for (int32_t id : {FogId, StartPosId, ScrollStartId})
            setViewActive(control(id), false);
        setViewActive(playerCombo, false);
        // Without players the combo's edit text is emptied as well, so no old name remains.
        if (IGEdit* edit = playerCombo->getEdit())
            edit->setText("", true);
        setViewActive(buildings, false);
        setViewActive(units, false);
        setViewActive(playerFlag, false);
        playerFlag->setVisible(false);
    }
    auto* undo = control(UndoId);
    auto* undoAllButton = dynamic_cast<IGCaptionView*>(control(UndoAllId));
    // Both undo buttons are active only while the stack holds steps; undo all shows the count in
    // base 10, so 12 reads "12". The undo hint is the top step's kind description, or empty when
    // that is 0.
    const int size = getUndoStackSize();
    setViewActive(undo, size != 0);
    setViewActive(undoAllButton, size != 0);
    if (undoAllButton)
        undoAllButton->caption = size == 0 ? std::string() : intToString(size, 10);
    if (undo) {
        const unsigned text = size == 0 ? 0 : findUndoKind(undoStack().top().kind).description;
        undo->setHint(text ? loadTableString(text) : "");
    }
    const int32_t w = editorScreenRect.width;
    // The bar is set back to its closed size, 70 high at y 35, so a depth saved for an open list
    // is restored here too.
    rect = Rect{0, 35, w, 70};
    onPosition();
    restoreDepth();
    openRect = Rect{0, 35, w, 195};
    closedRect = Rect{0, 35, w, 70};
    const int32_t kind = editorDocumentKind(state);
    // The document kind has the last word on buildings and units: always off in map documents, and
    // on only with players in missions.
    if (kind == MapDocument) {
        setViewActive(buildings, false);
        setViewActive(units, false);
    } else if (kind == MissionDocument) {
        setViewActive(buildings, hasPlayers);
        setViewActive(units, hasPlayers);
    }
}
