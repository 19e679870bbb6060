/*
 * Builds the map information dialog from its description file and fills its captions from the
 * session once. The constructor centres the dialog, registers the control names and loads the
 * description. It then counts units, sets fonts and captions and calls refresh, which replaces the
 * map picture. instance holds the open dialog: openMapInfoViewDialog sets it only for a usable
 * dialog, onNotify clears it before the dialog deletes itself on quit, and the destructor clears
 * it when it still points at this dialog.
 */
#include "game/dialogs/MapInfoViewDialog.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/core/CommandMap.h"
#include "game/db/DataBase.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/MapImageView.h"
#include "game/editor/EditorEnvironment.h"
#include "game/main/Configuration.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGImage.h"

MapInfoViewDialog* MapInfoViewDialog::instance = nullptr;

namespace {

constexpr const char* DescriptionFile = "infoview.dlg";
constexpr int32_t Width = 532;
constexpr int32_t Height = 450;
constexpr int32_t MapSize = 100;
constexpr int32_t NumPlayers = 101;
constexpr int32_t Quit = 200;
constexpr int32_t TotalUnits = 400;
constexpr int32_t TotalBuildings = 500;
constexpr int32_t MapType = 600;
constexpr Rect PreviewRect{10, 160, 512, 256};

void setCaption(IGViewBase* root, int32_t id, const std::string& text)
{
    if (auto* control = dynamic_cast<IGCaptionView*>(dialogControl(root, id, DescriptionFile)))
        control->caption = text;
}

IGViewBase* editorRoot()
{
    return editorEnvironment ? editorEnvironment->rootView() : nullptr;
}

} // namespace

MapInfoViewDialog::MapInfoViewDialog()
    : EditorDialogBase(MAP_INFO_DIALOG_ID, editorRoot(), Rect{0, 0, Width, Height},
                       std::string(loadTableString(41671)), true, false)
{
    TraceScope scope("MapInfoViewDialog::MapInfoViewDialog");
    fixedPosition = true;
    // Centred on the configured display: a width of 1024 gives (1024 - 532) >> 1 = 246.
    rect = Rect{int32_t((theConfiguration.width - Width) >> 1), int32_t((theConfiguration.height - Height) >> 1),
                Width, Height};
    onPosition();
    // The names stand for these IDs only while the description is read; they are cleared right
    // after loading.
    registerDialogSymbol("mapsize", MapSize);
    registerDialogSymbol("numplayers", NumPlayers);
    registerDialogSymbol("quit", Quit);
    registerDialogSymbol("totalu", TotalUnits);
    registerDialogSymbol("totalb", TotalBuildings);
    registerDialogSymbol("maptype", MapType);
    const Rect local{0, 0, Width, Height};
    dialogRoot = loadDialog(DescriptionFile, this, &local);
    clearDialogSymbols();
    // Quit is the only way to close the dialog, so without it the opener deletes the dialog again.
    usable = dialogRoot->childFromID(Quit) != nullptr;

    int32_t characters = 0;
    int32_t buildings = 0;
    countUnits(gameSession, characters, buildings);
    BitMapFont* albertus = loadFont("albertus_M_10");
    font = albertus;
    // Each control that exists gets the font; missing ones are skipped.
    for (int32_t id : {MapSize, NumPlayers, TotalUnits, TotalBuildings, Quit, MapType})
        if (IGViewBase* control = dialogRoot->childFromID(id))
            control->font = albertus;
    setCaption(dialogRoot, TotalUnits, std::string(loadTableString(41102)) + " " + intToString(characters, 10));
    setCaption(dialogRoot, TotalBuildings, std::string(loadTableString(41117)) + " " + intToString(buildings, 10));
    std::string kind = loadTableString(11209);
    auto* editor = dynamic_cast<EditInGameState*>(gameState);
    // A state other than the editor counts as kind 0, which gets no suffix.
    const int32_t documentKind = editor ? editor->documentKind : 0;
    if (documentKind == DOCUMENT_MISSION)
        kind += loadTableString(40011);
    else if (documentKind == DOCUMENT_INFINITE_MAP)
        kind += loadTableString(41552);
    setCaption(dialogRoot, MapType, kind);
    // Cleared before refresh, which deletes whatever this points to.
    mapImageView = nullptr;
    refresh();
}

MapInfoViewDialog::~MapInfoViewDialog()
{
    // A dialog deleted with its parent never saw "quit": it must not block the next one.
    if (instance == this)
        instance = nullptr;
    // No exception leaves the destructor; one is only recorded in the trace.
    try {
        refreshEditorEnvironment(true);
    } catch (...) {
        addTraceEntry("MapInfoViewDialog::~MapInfoViewDialog");
    }
}

void MapInfoViewDialog::countUnits(const GameSession* session, int32_t& characters, int32_t& buildings)
{
    characters = 0;
    buildings = 0;
    if (!session || !session->database || !session->tables.Units)
        return;
    DataBase& database = *session->database;
    // Walks the Units records through nextChild with 0. The counts are reset first, so a missing
    // session, database or table leaves both at 0.
    for (RecordHandle unit = database.firstRecord(session->tables.Units); unit; unit = database.nextChild(unit, 0)) {
        // A unit without properties has no category and counts as neither.
        const RecordHandle properties = database.getParent(unit, session->relations.Property2Unit);
        if (!properties)
            continue;
        const uint8_t category = readField(session->getRecordData(properties), Fields::UnitProperties::UnitClass);
        // Categories other than building and person are not counted.
        if (category == Fields::UnitClasses::Building)
            ++buildings;
        else if (category == Fields::UnitClasses::Person)
            ++characters;
    }
}

void MapInfoViewDialog::refresh()
{
    TraceScope scope("MapInfoViewDialog::refresh");
    auto* editor = dynamic_cast<EditInGameState*>(gameState);
    const MapStore* map = gameSession ? &gameSession->mapStore : nullptr;
    // Shows 0x0 when there is no session.
    const std::string width = intToString(map ? int32_t(map->getWidth()) : 0, 10);
    const std::string height = intToString(map ? int32_t(map->getHeight()) : 0, 10);
    setCaption(dialogRoot, MapSize, std::string(loadTableString(41112)) + ": " + width + "x" + height);
    setCaption(dialogRoot, NumPlayers,
               std::string(loadTableString(41103)) + ": " + intToString(editor ? editor->playerCount : 0, 10));
    // The previous picture view is deleted before the new one is made with the next ID, so a
    // refresh never leaves two.
    delete mapImageView;
    mapImageView = new (TRACKED("MapInfoViewDialog::refresh MapImageView"))
        MapImageView(id + 1, this, PreviewRect);
    mapImageView->refresh(map);
}

void MapInfoViewDialog::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("MapInfoViewDialog::onNotify");
    // Only code 2 from quit closes the dialog; every other notification is ignored.
    if (!sender || code != 2 || sender->id != Quit)
        return;
    // Cleared first, because nothing may touch the dialog after delete this.
    instance = nullptr;
    delete this;
}

void openMapInfoViewDialog()
{
    if (MapInfoViewDialog::instance || !editorRoot())
        return;
    auto* dialog = new (TRACKED("openMapInfoViewDialog MapInfoViewDialog")) MapInfoViewDialog();
    // An unusable dialog is deleted at once and never becomes instance.
    if (!dialog->usable) {
        logPrintf("%s lacks the control \"quit\": the map information dialog stays closed\n", DescriptionFile);
        delete dialog;
        return;
    }
    MapInfoViewDialog::instance = dialog;
}
