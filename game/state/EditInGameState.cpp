/*
 * Runs the map editor as a game state. It builds the editor map view over the root view, installs
 * session hooks that send terrain painting, unit removal and start-position queries to the current
 * editor state, and forwards raw input events to the root view. Its player table holds the
 * resource player in record 0 and map players from record 1. fillPlayerData rebuilds that table,
 * and save checks, scrolling, start positions and knight templates read it. Removing a unit also
 * removes dependants found through family and container relations; mode switches and map
 * destruction reuse that removal.
 */
#include "game/state/EditInGameState.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/console/MapCommands.h"
#include "game/console/SessionCommands.h"
#include "game/core/CommandMap.h"
#include "game/core/LevelOfDetail.h"
#include "game/dialogs/EIGUnitDialog.h"
#include "game/dialogs/EditorOptions.h"
#include "game/dialogs/FileDialog.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/UndoStack.h"
#include "game/main/Startup.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/IGMapViewState.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/MapFiles.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint8_t KNIGHT_NO_TEMPLATE_PARTY = 5;
constexpr uint8_t UNIT_KIND_MINE_CAVERN = 7;
constexpr uint16_t STATUS_FLAG_BIT = 0x200;
constexpr uint32_t RESOURCE_PLAYER_TEXT = 5400;
// Cells that keep a start area from being free.
constexpr uint32_t START_AREA_MASK = 0x2052D;

// The writer that saveDocument calls. setMapFileWriter swaps it, and passing a null writer
// restores saveZK3Map.
MapFileWriter mapFileWriter = saveZK3Map;

// The children of a record in a relation, in the relation's order.
std::vector<RecordHandle> childrenOf(DataBase& database, RecordHandle parent, uint32_t relation)
{
    // The whole list is collected before any caller starts destroying units from it.
    std::vector<RecordHandle> children;
    for (RecordHandle child : database.children(parent, relation))
        children.push_back(child);
    return children;
}

// The unit's type record, found again by its type number.
RecordHandle unitTypeOf(const GameSession& session, RecordHandle properties)
{
    // Reads the Type field of the properties' parent type, then looks the type up again through
    // findUnitType. Returns 0 when the properties have no type parent.
    const RecordHandle type = session.database->getParent(properties, session.relations.unitType2property);
    if (!type)
        return 0;
    return session.findUnitType(readField(session.getRecordData(type), Fields::UnitTypes::Type));
}

bool unitIsOfType(const GameSession& session, RecordHandle unit, uint32_t type)
{
    // False when the unit has no properties parent.
    const RecordHandle properties = session.database->getParent(unit, session.relations.Property2Unit);
    return properties && session.isTypeOfType(unitTypeOf(session, properties), type);
}

// The current editor state's map view, when it is the editor's own.
EIGMapView* currentEditorMapView()
{
    EditInGameState* editor = currentEditState();
    // Null when no editor state is current, or when its map view is of another class.
    return editor ? dynamic_cast<EIGMapView*>(editor->getMapView()) : nullptr;
}

} // namespace

EditInGameState::EditInGameState(GameSession* session, int32_t) : InGameState(session)
{
    TraceScope scope("EditInGameState::EditInGameState");
    IGPlayEnvironment* root = getRootView();
    auto* view = new (TRACKED("EditInGameState::EditIngameState EIGMapView"))
        EIGMapView(MAIN_MAP_VIEW_ID, root, Rect{0, 0, root->rect.width, root->rect.height});
    setMapView(view);
    // The painter shares the state's map and graphics managers.
    view->getPainter()->mapMgr = getMapMgr();
    view->getPainter()->gfxMgr = getGfxMgr();
    // Edge scrolling is turned on only outside full screen.
    if (!isFullScreen)
        view->edgeScrolling = true;
    root->postBroadcast(1, 0);
    installSessionHooks(true);
}

EditInGameState::~EditInGameState()
{
    TraceScope scope("EditInGameState::~EditInGameState");
    // The hooks are taken back first, which drops the destroyCurrentMap hook that captures this,
    // before the editor environment is shut down.
    installSessionHooks(false);
    if (editorEnvironment)
        shutdownEditorEnvironment();
}

void EditInGameState::installSessionHooks(bool on)
{
    GameSessionHooks hooks = gameSessionHooks();
    // Cleared on every call and set again only when on, because this lambda holds this and must
    // not outlive the state.
    hooks.destroyCurrentMap = nullptr;
    if (on)
        hooks.destroyCurrentMap = [this](bool destroyPlayers) { destroyCurrentMap(destroyPlayers); };
    // These ask for the current editor state when they run, so they stay.
    hooks.raiseCavernHill = [](Point<int> cell, const void* propertiesData) {
        if (EIGMapView* view = currentEditorMapView())
            view->setAltitudeUnderMinecavern(cell, propertiesData);
    };
    hooks.editorStartPosition = [](RecordHandle player, Point<float>& start) {
        EditInGameState* editor = currentEditState();
        const int32_t index = editor ? editor->getPlayerIndex(player) : -1;
        // Index 0 is the resource player and -1 means not found. Both return false and leave start
        // untouched.
        if (index <= 0)
            return false;
        start = {editor->players[size_t(index)].startPos.x, editor->players[size_t(index)].startPos.y};
        return true;
    };
    hooks.removeUnit = [](ObjectId id) {
        EditInGameState* editor = currentEditState();
        if (editor)
            editor->removeUnit(id);
        return editor != nullptr;
    };
    // Every cell is painted with variant 2 of the given terrain class.
    hooks.paintTerrain = [](GameSession& session, const std::vector<Point<int>>& cells, int32_t terrainClass) {
        if (EIGMapView* view = currentEditorMapView())
            for (const Point<int>& cell : cells)
                view->setTerrainTileAt(cell, terrainClass, 2, &session.mapStore, session.mapMgr);
    };
    setGameSessionHooks(hooks);
}

void EditInGameState::activate(FwWindow* window)
{
    TraceScope scope("EditInGameState::activate");
    InGameState::activate(window);
}

void EditInGameState::deactivate(FwWindow* window)
{
    TraceScope scope("EditInGameState::deactivate");
    InGameState::deactivate(window);
}

EIGMapView* EditInGameState::getMapView() const
{
    return static_cast<EIGMapView*>(InGameState::getMapView());
}

void EditInGameState::postProcessEvent(uint32_t, int32_t type, int32_t value)
{
    TraceScope scope("EditInGameState::postProcessEvent");
    IGPlayEnvironment* root = getRootView();
    if (!root)
        return;
    // Event types 1 to 6 become press, release, move, drag, wheel and cooked input. Move and drag
    // ignore value and use the state's own mouse position.
    switch (type) {
    case 1:
        root->postPress(value);
        if (value == platform::keys::KeypadMultiply && theGame)
            theGame->postPaintEvent();
        // Shift with the key three past F1 quick-saves unless a message box is open. Only a result
        // of 0 is logged, so the -1 returned when the document is unnamed (which opens the save
        // options) is not.
        if (value == platform::keys::F1 + 3 && theGame && theGame->isKeyDown(platform::keys::EitherShift) && !isMessageBoxOpen()
            && doQuickSave() == 0)
            logPrintf("<EditInGameState> error in doQuickSave\n");
        break;
    case 2:
        root->postRelease(value);
        break;
    case 3: {
        const GamePoint p = getMousePosition();
        root->postMove(Point<int>{p.x, p.y});
        break;
    }
    case 4: {
        const GamePoint p = getMousePosition();
        root->postDrag(Point<int>{p.x, p.y});
        break;
    }
    case 5:
        root->postWheel(value);
        break;
    case 6:
        root->postCooked(value);
        break;
    default:
        break;
    }
}

void EditInGameState::beginEditor()
{
    TraceScope scope("EditInGameState::beginEditor");
    logPrintf("+-----------------------------------+\n");
    logPrintf("|         Enduser-Editor            |\n");
    logPrintf("|         Release-Version           |\n");
    logPrintf("+-----------------------------------+\n");
    // A failed goal load is only a warning; setup carries on.
    if (!goalParser.loadGoals())
        logPrintf("<EditInGameState> warning: missiongoals could not be loaded\n");
    fillPlayerData();
    editorScreenRect = Rect{0, 0, screenWidth(), screenHeight()};
    // The missing bracket is how the line has always been sent; the evaluator closes it.
    executeCommand("enable (ShowActive");
    executeCommand("set-fow (0)");
    if (GameSession* session = getSession())
        session->analyzeTerrain(true);
    createEditorEnvironment();
    if (!commandLineText.empty()) {
        logPrintf("in command-line load\n");
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        // A map named on the command line is loaded as the current map version into slot sav0.
        loadZK3Map(commandLineText.c_str(), "sav0", header, "");
    }
    // The document counts as stored even after a command-line load, so the fresh editor starts
    // with nothing unsaved.
    markDocumentStored();
}

void EditInGameState::quit()
{
    TraceScope scope("EditInGameState::quit");
    shutdownEditorEnvironment();
    std::vector<std::string> none;
    cmdShutdown(none);
}

bool EditInGameState::isSavegameValid()
{
    TraceScope scope("EditInGameState::isSavegameValid");
    // Their results are not read here; the checks below look only at the session state afterwards.
    executeCommand("check-map()");
    executeCommand("validate-map()");
    executeCommand("check-walls()");
    GameSession* session = getSession();
    auto box = [&](uint32_t text, uint32_t title) {
        displayModalMessageBox(getRootView(), loadTableString(text), loadTableString(title), 0, 0);
    };
    bool valid = true;
    // Each failed check shows its own box, and any failure adds one closing box. True only when
    // every check passes.
    if (playerCount == 0) {
        valid = false;
        box(11218, 47055);
    }
    // Only records 1..playerCount are checked, skipping animal, resource and robber ids. In a
    // mission, the first player without a king or a palace ends the loop. On an infinite map every
    // remaining player's start cell must pass getFreePosition with START_AREA_MASK.
    for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS && session; ++record) {
        const RecordHandle player = players[record].playerHandle;
        const PlayerId id = session->getPlayerId(player);
        if (id == AnimalPlayer || id == ResourcePlayer || id == RobberPlayer)
            continue;
        if (documentKind == DOCUMENT_MISSION) {
            if (!session->getPlayersKing(player) || !session->getPlayersPalace(player)) {
                valid = false;
                box(41554, 47055);
                break;
            }
        } else if (documentKind == DOCUMENT_INFINITE_MAP) {
            const float x = players[record].startPos.x;
            const float y = players[record].startPos.y;
            // 0.0078125 is 1/128, so this is the same cell formula as the map view's
            // cellUnderMouse. A start of x=128, y=128 gives (256-128)/128+128=129 and
            // (128+256)/128-128=-125.
            const Point<int> cell{int((2.0f * y - x) * 0.0078125f + 128.0f),
                                  int((x + 2.0f * y) * 0.0078125f - 128.0f)};
            Point<int> found{0, 0};
            if (!session->getFreePosition(found, cell, Point<int>{8, 8}, START_AREA_MASK, 32)) {
                valid = false;
                box(41522, 47057);
            }
        }
    }
    if (!valid)
        box(41675, 47055);
    return valid;
}

bool EditInGameState::confirmSave()
{
    // Any answer but "0" counts as valid. An invalid map is still saved unless the user cancels
    // the box.
    if (executeCommand("is-savegame-valid()") != "0")
        return true;
    return displayModalMessageBox(getRootView(), loadTableString(41668), "", 2, 0) != MESSAGE_BOX_CANCEL;
}

int32_t EditInGameState::doQuickSave()
{
    TraceScope scope("EditInGameState::doQuickSave");
    // Returns -1 when the document has no name, slot or path, after opening the save options
    // instead. Returns 0 when the user declines or the writer fails, and 1 after a successful
    // save.
    if (mapName.empty() || saveSlot.empty() || filePath.empty()) {
        openEditorOptions(getRootView(), Rect{0, 0, 525, 375}, EDITOR_OPTIONS_SAVE, documentKind);
        return -1;
    }
    if (!confirmSave())
        return 0;
    closeEditorDialogs();
    makeScreenShot();
    // Copies: the writer records the document again and must not read what it overwrites.
    const std::string path = filePath, name = mapName, section = saveSlot;
    const bool saved = saveDocument(path, name, section);
    // The environment is refreshed whether or not the save succeeded.
    refreshEditorEnvironment(true);
    return saved ? 1 : 0;
}

bool EditInGameState::saveDocument(const std::string& path, const std::string& name, const std::string& section)
{
    // The writer gets the actual player's handle, or 0 when there are no players or the index is
    // out of range.
    const RecordHandle player =
        playerCount != 0 && actualPlayer >= 0 && actualPlayer < EDITOR_PLAYER_RECORDS ? players[actualPlayer].playerHandle : 0;
    return mapFileWriter(path, name, section, player);
}

std::string EditInGameState::chooseMissionArchive(int32_t mode, std::string folder)
{
    TraceScope scope("EditInGameState::chooseMissionArchive");
    // Saving asks for confirmation before the file dialog opens; loading does not.
    if (mode == EDITOR_OPTIONS_SAVE && !confirmSave())
        return {};
    std::string name = displayFileDialog(FileDialogRequest{folder, filePath, "/*.ca"}, mode == EDITOR_OPTIONS_SAVE);
    std::string path;
    if (!name.empty()) {
        // ".ca" is appended when the name contains it nowhere. "north" becomes folder/north.ca,
        // while "a.cab" is kept as it is.
        if (name.find(".ca") == std::string::npos)
            name += ".ca";
        path = folder + "/" + name;
    }
    // An empty path means nothing was chosen; it is logged all the same.
    logPrintf("<EditInGameState> archive path: %s\n", path.c_str());
    return path;
}

void EditInGameState::setDocument(std::string path, std::string name, std::string section)
{
    filePath = std::move(path);
    mapName = std::move(name);
    saveSlot = std::move(section);
}

void EditInGameState::setEditorMode(int32_t kind)
{
    // Going from mission to infinite map drops the document, the robber and player units, and the
    // mission. Going the other way drops only the document. Keeping the same kind changes nothing
    // but documentKind.
    if (kind == DOCUMENT_INFINITE_MAP && documentKind == DOCUMENT_MISSION) {
        setDocument({}, {}, {});
        if (GameSession* session = getSession())
            destroyUnits(session->getPlayer(RobberPlayer));
        for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record)
            destroyUnits(players[record].playerHandle);
        mission.reset();
    } else if (kind == DOCUMENT_MISSION && documentKind == DOCUMENT_INFINITE_MAP) {
        setDocument({}, {}, {});
    }
    documentKind = kind;
}

void EditInGameState::fillPlayerData()
{
    TraceScope scope("EditInGameState::fillPlayerData");
    // Both values are reset before the session check, so with no session the table reads as empty.
    playerCount = 0;
    actualPlayer = 0;
    GameSession* session = getSession();
    if (!session)
        return;
    // The editor's game clock stands still at a fixed time.
    session->setGameSpeed(0.0);
    if (session->gameClock)
        session->gameClock->setTime(EDITOR_GAME_TIME);

    // Record 0 is always the resource player, with no party, tribe or start position.
    PlayerData& resources = players[0];
    resources.setName(loadTableString(RESOURCE_PLAYER_TEXT));
    resources.playerHandle = session->getPlayer(ResourcePlayer);
    resources.party = 0;
    resources.tribe = 0;
    resources.isAI = 0;
    resources.startPos = StartPosition{};

    DataBase* database = session->database;
    if (!database || !session->tables.Players)
        return;
    const auto& relations = session->relations;
    // Map players fill records 1 onward, at most EDITOR_PLAYER_RECORDS - 1 of them, and ids
    // outside 4..11 are skipped. The next slot's templates are cleared before the id test, so a
    // skipped player leaves that slot cleared for the next player to reuse.
    for (RecordHandle player = database->firstRecord(session->tables.Players);
         player && playerCount < EDITOR_PLAYER_RECORDS - 1;
         player = database->nextRecord(session->tables.Players, player)) {
        PlayerData& record = players[playerCount + 1];
        record.knightTemplates.clear();
        const PlayerId id = session->getPlayerId(player);
        if (id < 4 || id > 11)
            continue;
        const void* data = session->getRecordData(player);
        const uint16_t flags = readField(data, Fields::Players::PlayerFlags);
        record.playerHandle = player;
        record.setName(readText(data, Fields::Players::Name));
        record.party = session->getPlayersParty(player);
        record.tribe = database->firstChild(player, relations.player2tribe);
        record.isAI = (flags & Fields::Players::AiPlayer) ? 1 : 0;
        record.statusFlag = (flags & STATUS_FLAG_BIT) ? 1 : 0;
        record.colour = readField(data, Fields::Players::Colour);
        ++playerCount;
    }

    // The remaining slots get placeholder players named after their slot, with no handle. Each
    // takes the next tribe that no player owns, together with that tribe's party; once tribes run
    // out, tribe and party are 0. With two players, the first placeholder is "Player3".
    // Placeholders do not raise playerCount.
    int32_t slot = playerCount;
    RecordHandle tribe = session->tables.Tribes ? database->firstRecord(session->tables.Tribes) : 0;
    while (slot < EDITOR_PLAYER_RECORDS - 1) {
        while (tribe && database->getParent(tribe, relations.player2tribe))
            tribe = database->nextRecord(session->tables.Tribes, tribe);
        ++slot;
        PlayerData& record = players[slot];
        char name[PLAYER_NAME_FIELD];
        std::snprintf(name, sizeof name, "Player%d", slot);
        record.playerHandle = 0;
        record.setName(name);
        record.tribe = tribe;
        record.party = tribe ? database->getParent(tribe, relations.Party2Tribe) : 0;
        record.isAI = 0;
        record.statusFlag = 0;
        record.startPos = StartPosition{};
        if (tribe)
            tribe = database->nextRecord(session->tables.Tribes, tribe);
    }
}

void EditInGameState::setActualPlayer(uint8_t record)
{
    TraceScope scope("EditInGameState::setActualPlayer");
    if (record >= EDITOR_PLAYER_RECORDS) {
        logPrintf("<EditInGameState> setActualPlayer: invalid player record %u - ignoring..\n", unsigned(record));
        return;
    }
    GameSession* session = getSession();
    const PlayerId id = session ? session->getPlayerId(players[record].playerHandle) : NoPlayer;
    // The resource and animal players can never be the actual player.
    if (id == ResourcePlayer || id == AnimalPlayer) {
        logPrintf("<EditInGameState> setActualPlayer: invalid player - ignoring..\n");
        return;
    }
    actualPlayer = record;
    const uint8_t fog = getFogOfWarPlayer();
    // When fog of war follows a player (4..11), it moves to the new record's player; otherwise the
    // fog setting is kept.
    if (fog >= 4 && fog <= 11)
        setFogOfWarPlayer(uint8_t(record + EDITOR_PLAYER_ID_BASE));
}

int32_t EditInGameState::getPlayerIndex(RecordHandle player) const
{
    // Searches only records 1..playerCount, so record 0, the resource player, is never returned.
    for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record)
        if (players[record].playerHandle == player)
            return record;
    return -1;
}

void EditInGameState::scrollToStartPos(int32_t record)
{
    // Only records 1..playerCount have a start position to scroll to.
    if (record <= 0 || record > playerCount || record >= EDITOR_PLAYER_RECORDS || !getMapView())
        return;
    const float position[2] = {players[record].startPos.x, players[record].startPos.y};
    getMapView()->setScrollPosition(position);
}

void EditInGameState::closeUnitDialog()
{
    TraceScope scope("EditInGameState::closeUnitDialog");
    // The destructor clears unitDialog itself; cleared here as well for a dialog it does not know.
    EIGUnitDialog* dialog = unitDialog;
    unitDialog = nullptr;
    delete dialog;
}

void EditInGameState::removeUnit(ObjectId id)
{
    TraceScope scope("EditInGameState::removeUnit");
    GameSession* session = getSession();
    if (id == 0 || !session)
        return;
    const ObjectEntry* entry = session->mapStore.getObject(id);
    if (!entry) {
        logPrintf("<EditInGameState> removeUnit: ObjectEntry not found\n");
        return;
    }
    DataBase* database = session->database;
    const auto& relations = session->relations;
    const uint32_t objectType = entry->typeId;
    const RecordHandle record = entry->recordHandle;
    // Set only when the object's record lies in the Units table.
    const RecordHandle unit =
        database && record && database->getRecordTable(record) == session->tables.Units ? record : 0;

    // A unit met on the way, taken with its object id while it was alive.
    struct Member {
        RecordHandle unit;
        ObjectId id;
    };
    auto member = [&](RecordHandle unit) { return Member{unit, session->getUnitsObjectId(unit)}; };
    // Passed over once an earlier step or the session's own cascade destroyed it.
    auto alive = [&](const Member& m) {
        const ObjectEntry* object = m.id ? session->mapStore.getObject(m.id) : nullptr;
        return object && !(object->flags & ObjectFlags::Destroyed) && object->recordHandle == m.unit;
    };
    // Only members that are still alive and still owned by a player are destroyed.
    auto destroyMember = [&](const Member& m) {
        if (alive(m) && database->getParent(m.unit, relations.Player2Unit))
            session->destroyUnit(m.id, 1);
    };

    // Objects of the resource player, by the id's top four bits, skip the relations and go
    // straight to destruction. Any other object needs a unit record with an owning player, or
    // nothing happens.
    bool plainPath = (id >> 28) == ResourcePlayer;
    if (!plainPath) {
        if (!unit || !database->getParent(unit, relations.Player2Unit))
            return;
        const RecordHandle properties = database->getParent(unit, relations.Property2Unit);
        const uint8_t kind =
            properties ? readField(session->getRecordData(properties), Fields::UnitProperties::UnitClass) : 0;
        // For class 2, each unit held under this one through Master2Unit has the other members of
        // its family destroyed. The held units themselves are not destroyed here.
        if (properties && kind == 2) {
            std::vector<Member> held;
            for (RecordHandle inside : childrenOf(*database, unit, relations.Master2Unit))
                held.push_back(member(inside));
            for (const Member& inside : held) {
                const RecordHandle family = alive(inside) ? database->getParent(inside.unit, relations.family2unit) : 0;
                if (!family)
                    continue;
                std::vector<Member> members;
                for (RecordHandle other : childrenOf(*database, family, relations.family2unit))
                    if (other != unit)
                        members.push_back(member(other));
                for (const Member& m : members)
                    destroyMember(m);
            }
        } else if (properties && kind == 1) {
            if (!unitIsOfType(*session, unit, supertypes::Children)) {
                if (unitIsOfType(*session, unit, supertypes::Knights)
                    && readField(session->getRecordData(properties), Fields::UnitProperties::PartyType)
                           != KNIGHT_NO_TEMPLATE_PARTY)
                    removeKnightTemplate(id, getPlayerIndex(database->getParent(unit, relations.Player2Unit)));
                const bool settler = unitIsOfType(*session, unit, types::Spouse);
                if (const RecordHandle family = database->getParent(unit, relations.family2unit)) {
                    std::vector<Member> kept;
                    for (RecordHandle other : childrenOf(*database, family, relations.family2unit)) {
                        if (other == unit)
                            continue;
                        if (!settler || unitIsOfType(*session, other, types::Spouse)
                            || unitIsOfType(*session, other, supertypes::Children))
                            kept.push_back(member(other));
                    }
                    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
                        destroyMember(*it);
                }
            }
        } else {
            // Any other unit class takes the plain path.
            plainPath = true;
        }
    }
    // On the plain path, a mine cavern's resource amount is set to 0 before the unit itself is
    // destroyed.
    if (plainPath && ((objectType >> 16) & 0xF) == UNIT_KIND_MINE_CAVERN)
        session->setMineCavernResAmount(id, 0);
    session->destroyUnit(id, 1);
}

void EditInGameState::destroyUnits(RecordHandle player)
{
    TraceScope scope("EditInGameState::destroyUnits");
    GameSession* session = getSession();
    if (!player || !session || !session->database)
        return;
    DataBase* database = session->database;
    const uint32_t relation = session->relations.Player2Unit;
    // A set: a large map's thousands of units are each looked up in it.
    std::unordered_set<RecordHandle> tried;
    // The child list is read again after each removal, since removeUnit may destroy other units of
    // the player. tried keeps a unit that removeUnit left alive from being picked twice, so the
    // loop ends.
    for (;;) {
        RecordHandle next = 0;
        for (RecordHandle unit : database->children(player, relation)) {
            if (!tried.contains(unit)) {
                next = unit;
                break;
            }
        }
        if (!next)
            break;
        tried.insert(next);
        removeUnit(session->getUnitsObjectId(next));
    }
    // Afterwards the templates of records 0..playerCount are cleared, whoever owned them.
    for (int32_t record = 0; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record)
        players[record].knightTemplates.clear();
}

void EditInGameState::destroyCurrentMap(bool alsoPlayers)
{
    TraceScope scope("EditInGameState::destroyCurrentMap");
    // The document, undo history and dialogs are cleared before any unit goes. Player units are
    // removed before robber units. The resource and animal players are then recreated empty, and
    // the map is cleared and the environment refreshed last.
    setDocument({}, {}, {});
    trashAllUndoActions();
    closeUnitDialog();
    closeEditorDialogs();
    GameSession* session = getSession();
    if (session) {
        for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record)
            destroyUnits(players[record].playerHandle);
        destroyUnits(session->getPlayer(RobberPlayer));
        session->destroyPlayer(ResourcePlayer);
        session->destroyPlayer(AnimalPlayer);
        session->newResourcePlayer(ResourcePlayer, loadTableString(RESOURCE_PLAYER_TEXT));
        session->newResourcePlayer(AnimalPlayer, "Animal Player");
        if (alsoPlayers)
            destroyAllPlayers();
    }
    std::vector<std::string> none;
    cmdClearMap(none);
    refreshEditorEnvironment(true);
}

void EditInGameState::destroyAllPlayers()
{
    TraceScope scope("EditInGameState::destroyAllPlayers");
    logPrintf("deleting  all players....\n");
    GameSession* session = getSession();
    // count is taken before the loop because playerCount is set to 0 inside it. Each record's
    // script, locks and templates are reset and reputation and mood set to 50; fillPlayerData then
    // rebuilds the table from what the session still holds.
    const int32_t count = std::min(playerCount, EDITOR_PLAYER_RECORDS - 1);
    for (int32_t record = 1; record <= count; ++record) {
        PlayerData& data = players[record];
        logPrintf("destroying player %s\n", data.getName().c_str());
        if (session)
            session->destroyPlayer(session->getPlayerId(data.playerHandle));
        data.scriptData.reset();
        data.scriptSize = 0;
        data.setScriptFileName("");
        data.scriptChosen = 0;
        data.reputation = 50;
        data.godsMood = 50;
        data.lockedUnits.clear();
        data.lockedBuildings.clear();
        data.lockedInventions.clear();
        data.knightTemplates.clear();
        playerCount = 0;
        if (session)
            session->playerIds.clear();
    }
    fillPlayerData();
}

PlayerData* EditInGameState::playerRecord(int32_t playerIndex)
{
    // Null outside records 1..playerCount.
    if (playerIndex < 1 || playerIndex > playerCount || playerIndex >= EDITOR_PLAYER_RECORDS)
        return nullptr;
    return &players[playerIndex];
}

KnightTemplate* EditInGameState::getKnightTemplate(ObjectId id, int32_t playerIndex)
{
    PlayerData* record = playerRecord(playerIndex);
    if (!record)
        return nullptr;
    for (KnightTemplate& knight : record->knightTemplates)
        if (knight.objectId == id)
            return &knight;
    return nullptr;
}

bool EditInGameState::removeKnightTemplate(ObjectId id, int32_t playerIndex)
{
    TraceScope scope("EditInGameState::removeKnightTemplate");
    PlayerData* record = playerRecord(playerIndex);
    if (!record)
        return false;
    auto& list = record->knightTemplates;
    // Only the first template with this id is removed.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->objectId == id) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

int32_t EditInGameState::getTotalKnightTemplateCount() const
{
    int32_t total = 0;
    for (int32_t record = 1; record <= playerCount && record < EDITOR_PLAYER_RECORDS; ++record)
        total += int32_t(players[record].knightTemplates.size());
    return total;
}

bool EditInGameState::newKnightTemplate(const KnightTemplate& knightTemplate)
{
    TraceScope scope("EditInGameState::newKnightTemplate");
    GameSession* session = getSession();
    if (!session)
        return false;
    // The owner comes from the top four bits of the template's object id. The call fails unless
    // that owner is a player record of 1 or more. An older template with the same id is replaced,
    // and the new one goes to the end.
    const RecordHandle owner = session->getPlayer(PlayerId(knightTemplate.objectId >> 28));
    const int32_t index = owner ? getPlayerIndex(owner) : -1;
    if (index < 1)
        return false;
    removeKnightTemplate(knightTemplate.objectId, index);
    players[index].knightTemplates.push_back(knightTemplate);
    return true;
}

void setMapFileWriter(MapFileWriter writer) { mapFileWriter = writer ? writer : saveZK3Map; }

EditInGameState* currentEditState()
{
    // Null when there is no game or the current state is not the editor.
    return theGame ? dynamic_cast<EditInGameState*>(theGame->getCurrentState()) : nullptr;
}
