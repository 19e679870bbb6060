/*
 * Runs the editor's players dialog. The constructor copies the editor state's player slots
 * 1..playerCount into owned working copies in tempPlayers, loads the dialog description and fills
 * the race, computer-or-human and colour lists. Control notifications move the current copy
 * between data and controls: resetDialog first reads the controls back into the old copy with
 * dialogToEditPlayer, then shows the new one with editPlayerToDialog. "ok" runs saveTempPlayers,
 * which writes the copies into the state's slots and brings the session's Players table into line
 * by renaming, relinking tribes, setting flags, and destroying or creating players; "cancel" only
 * drops the copies, and both then delete the dialog. offersTribe decides which tribes the tribe
 * list shows and which tribe a new copy takes.
 */
#include "game/dialogs/EIGPlayer.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/PlayerDialogHelpers.h"
#include "game/editor/EditorEnvironment.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/ListSkin.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"
#include "game/ui/ImageCache.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* DialogFile = "spieler1024.dlg";
// FirstFieldId..LastFieldId spans every per-player control, from TribesId (105) to ScriptOutId
// (120), so showFieldControls shows or hides them together.
constexpr int32_t FirstFieldId = 105;
constexpr int32_t LastFieldId = 120;
// Map players are ids 4..11, eight ids to match maxPlayers. saveTempPlayers leaves every other
// player alone, and new players take the lowest free id from 4 upwards.
constexpr int32_t FirstMapPlayer = 4;
constexpr int32_t LastMapPlayer = 11;

// Never reset: player numbers are not reused while the program runs.
int32_t newPlayerCounter = 0;

// Sixteen bytes hold any int32_t, since the longest, -2147483648, has 11 characters.
std::string decimal(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// The Players record keeps the start position in 16 bits.
uint16_t startCoordinate(float value)
{
    // The negated test also sends NaN to 0. For example, 12.9 gives 12 and 70000.5 gives 65535.
    if (!(value > 0.0f))
        return 0;
    return value >= 65535.0f ? uint16_t(65535) : uint16_t(std::trunc(value));
}

// The icon is -1 everywhere except in the colour list, which passes the colour number to pick its
// picture from the icon group.
void addTextItem(IGListItemStore& store, const std::string& text, int32_t icon)
{
    store.addItem(text, icon, 0, ListItemColour, nullptr, 0, nullptr, nullptr);
}

} // namespace

EIGPlayer::EIGPlayer(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool)
    : EditorDialogBase(id, parent, rect, std::move(caption), modal, false)
{
    TraceScope scope("EIGPlayer::EIGPlayer");
    EditInGameState* state = editState();
    // Copies are made before any control exists. currentPlayer may still be out of range here;
    // resetDialog clamps it later.
    initTempPlayers();
    // The race list gets the Parties table in table order, which is the order raceAt walks to turn
    // a list position back into a race.
    if (gameSession && database)
        for (RecordHandle race = database->firstRecord(gameSession->tables.Parties); race;
             race = database->nextChild(race, 0))
            addTextItem(raceItems, displayName(race), -1);
    addTextItem(aiItems, loadTableString(11216), -1);
    addTextItem(aiItems, loadTableString(11217), -1);
    // Item n has the text "n" and icon n, so a row's position equals its colour value.
    // editPlayerToDialog selects record.colour directly, and dialogToEditPlayer stores the
    // selection as the colour.
    for (int32_t n = 0; n < 8; ++n) {
        addTextItem(colourItems, decimal(n), n);
        char name[32];
        std::snprintf(name, sizeof name, "MM_FG_col%1d.tga", int(n));
        colourPictures.push_back(loadImage(name));
    }
    // The names must be registered before loadDialog so the description can refer to these ids,
    // and they are cleared right after the load.
    const struct {
        const char* name;
        int32_t id;
    } symbols[] = {{"players", PlayersId},       {"newplayer", NewPlayerId},  {"delplayer", DelPlayerId},
                   {"ok", OkId},                 {"cancel", CancelId},        {"tribes", TribesId},
                   {"races", RacesId},           {"isai", IsAiId},            {"gotopalace", GotoPalaceId},
                   {"reputation", ReputationId}, {"repu_out", RepuOutId},     {"godsmood", GodsMoodId},
                   {"gods_out", GodsOutId},      {"colours", ColoursId},      {"script", ScriptId},
                   {"name", NameId},             {"takeover", TakeoverId},    {"script_out", ScriptOutId}};
    for (const auto& s : symbols)
        registerDialogSymbol(s.name, s.id);
    // The description is laid out in the dialog's own coordinates, with its origin at 0,0.
    const Rect local{0, 0, rect.width, rect.height};
    dialogRoot = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    setCaption(ScriptId, "script");
    if (IGViewBase* del = control(DelPlayerId))
        del->setHint(loadTableString(47053));
    skinListBox(list(RacesId), &raceItems);
    skinListBox(list(TribesId), &tribeItems);
    skinListBox(list(PlayersId), &playerItems);
    skinListBox(list(IsAiId), &aiItems);
    // origin is static, so the pointer handed to setIconGroup outlives the constructor.
    if (IGListBox* colours = list(ColoursId)) {
        skinListBox(colours, &colourItems);
        colours->setIconSize({16, 16});
        static const Point<int> origin{0, 0};
        colours->setIconGroup(&colourPictures, &origin);
    }
    // nameEdit stays null if the control is missing or is not an edit, and every later use checks
    // for that.
    nameEdit = dynamic_cast<IGEdit*>(control(NameId));
    if (nameEdit) {
        nameEdit->setMultiLine(false);
        nameEdit->setMaxLength(nameEditLength, 0);
        nameEdit->setShowFrame(true, OptionsFrameColour);
    }
    // Both sliders get the range 0..100, and any value they already hold is pulled into it.
    for (int32_t sliderId : {ReputationId, GodsMoodId})
        if (auto* slider = dynamic_cast<IGSlider*>(control(sliderId))) {
            slider->min = 0;
            slider->max = 100;
            slider->value = std::clamp(slider->value, 0, 100);
            skinScrollBar(slider, false);
        }
    const int32_t count = state ? state->playerCount : 0;
    showFieldControls(count > 0);
    // actualPlayer is a state slot index: slots start at 1, unlike the 0-based copies.
    if (count > 0 && state->actualPlayer >= 0 && state->actualPlayer < EDITOR_PLAYER_RECORDS) {
        // The record being edited, not a copy; resetDialog shows the copy right after.
        const PlayerData& edited = state->players[size_t(state->actualPlayer)];
        // The colour row is found by its number text. For example, colour 3 matches the text "3"
        // and selects row 3.
        if (IGListBox* colours = list(ColoursId))
            for (int32_t n = 0; n < colourItems.getItemCount(); ++n)
                if (std::atoi(colourItems.getItemText(n).c_str()) == edited.colour) {
                    colours->setSelection(n);
                    break;
                }
        setCaption(RepuOutId, decimal(edited.reputation));
        setCaption(GodsOutId, decimal(edited.godsMood));
    }
    // An index of -1 keeps the currentPlayer that initTempPlayers set. readBack is false because
    // the controls hold nothing to read back yet.
    resetDialog(-1, false);
}

EIGPlayer::~EIGPlayer()
{
    closePlayerDialog(dialogRoot, {PlayersId, RacesId, TribesId, IsAiId, ColoursId}, "EIGPlayer::~EIGPlayer");
}

EditInGameState* EIGPlayer::editState() const
{
    return playerDialogState(gameState);
}

IGViewBase* EIGPlayer::control(int32_t id) const
{
    return dialogControl(dialogRoot, id, DialogFile);
}

IGListBox* EIGPlayer::list(int32_t id) const
{
    return dynamic_cast<IGListBox*>(control(id));
}

// -1 for a missing list, which callers treat as no selection.
int32_t EIGPlayer::selectionOf(int32_t id) const
{
    IGListBox* box = list(id);
    return box ? box->getSelection() : -1;
}

void EIGPlayer::setCaption(int32_t id, const std::string& text)
{
    // Controls that carry no caption are passed over without notice.
    if (auto* view = dynamic_cast<IGCaptionView*>(control(id)))
        view->caption = text;
}

void EIGPlayer::showControl(int32_t id, bool on)
{
    // Visibility and activity change together, so a hidden control takes no input.
    if (IGViewBase* view = dialogRoot ? dialogRoot->childFromID(id) : nullptr) {
        view->setVisible(on);
        view->setActive(on);
    }
}

void EIGPlayer::showFieldControls(bool on)
{
    // 108, 109 and 117 have no name; a control the description gives them goes along.
    for (int32_t id = FirstFieldId; id <= LastFieldId; ++id)
        showControl(id, on);
}

std::string EIGPlayer::displayName(RecordHandle record) const
{
    if (!gameSession || !record)
        return {};
    // Races and tribes both begin with their text id.
    return loadTableString(readField(gameSession->getRecordData(record), Fields::Tribes::TextId));
}

// A tribe must belong to a race. A tribe linked to a session player outside 4..11 is refused. A
// tribe held by a map player still passes here, because only the copies decide where it goes.
bool EIGPlayer::offersTribe(RecordHandle tribe, int32_t copy) const
{
    if (!gameSession || !database || !tribe || !database->getParent(tribe, gameSession->relations.Party2Tribe))
        return false;
    // The resources', animals' and robbers' players keep their tribes: no map player can be linked to one.
    if (const RecordHandle holder = database->getParent(tribe, gameSession->relations.player2tribe)) {
        const int32_t id = int32_t(gameSession->getPlayerId(holder));
        if (id < FirstMapPlayer || id > LastMapPlayer)
            return false;
    }
    // A tribe held by any copy other than `copy` is refused. For example, with copy 2 the tribe of
    // tempPlayers[2] stays on offer, but tempPlayers[0]'s tribe does not.
    for (size_t i = 0; i < tempPlayers.size(); ++i)
        if (int32_t(i) != copy && tempPlayers[i]->tribe == tribe)
            return false;
    return true;
}

// A position of -1 or one past the end of the table gives 0, which callers read as no race.
RecordHandle EIGPlayer::raceAt(int32_t position)
{
    if (!gameSession || !database || position < 0)
        return 0;
    RecordHandle race = database->firstRecord(gameSession->tables.Parties);
    for (int32_t i = 0; race && i < position; ++i)
        race = database->nextChild(race, 0);
    return race;
}

// Code 2 is a button click, 10 a list's selection change, and 0x1000 comes from the name edit.
void EIGPlayer::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EIGPlayer::onNotify");
    if (!sender)
        return;
    switch (sender->id) {
    case PlayersId:
        // readBack is true so the edits to the copy being left are kept before the newly selected
        // copy is shown.
        if (code == 10)
            resetDialog(selectionOf(PlayersId), true);
        break;
    case NewPlayerId:
        if (code == 2)
            newPlayer();
        break;
    case DelPlayerId:
        if (code == 2)
            delPlayer();
        break;
    case OkId:
        if (code == 2) {
            saveTempPlayers();
            // delete this must stay last: nothing in the dialog may be touched after it.
            delete this;
        }
        break;
    case CancelId:
        if (code == 2) {
            discardTempPlayers();
            delete this;
        }
        break;
    case RacesId:
        if (code == 10)
            resetTribeList();
        break;
    case IsAiId:
        if (code == 10)
            computerOrHumanChanged();
        break;
    case GotoPalaceId:
        if (code == 2)
            gotoPalace();
        break;
    case ReputationId:
    case GodsMoodId:
        // Sliders update their value label on any code.
        if (auto* slider = dynamic_cast<IGSlider*>(sender))
            setCaption(sender->id == ReputationId ? RepuOutId : GodsOutId, decimal(slider->value));
        break;
    case ScriptId:
        if (code == 2) {
            // The dialog is inactive while loadScript runs, and it is then redrawn from the
            // current copy.
            setActive(false);
            loadScript();
            setActive(true);
            resetDialog(selectionOf(PlayersId), true);
        }
        break;
    case NameId:
        if (code == 0x1000)
            nameEntered();
        break;
    default:
        break;
    }
}

// List row 0 means computer, so ai is 1 there. A chosen script is dropped only when the player
// kind really changes. The dialog then reads back and shows copy 0.
void EIGPlayer::computerOrHumanChanged()
{
    if (currentPlayer < 0 || currentPlayer >= tempPlayerCount)
        return;
    PlayerData& copy = *tempPlayers[size_t(currentPlayer)];
    const int32_t ai = selectionOf(IsAiId) == 0 ? 1 : 0;
    if (!copy.scriptChosen || copy.isAI == ai)
        return;
    copy.scriptChosen = 0;
    copy.scriptSize = 0;
    copy.scriptData.reset();
    copy.setScriptFileName("");
    displayModalMessageBox(currentEnvironment, loadTableString(41638), loadTableString(60115), 0, 0);
    resetDialog(0, true);
}

// After storing the name, the names are made unique, and resetDialog rebuilds the player list so
// the new name shows in it.
void EIGPlayer::nameEntered()
{
    if (currentPlayer < 0 || currentPlayer >= tempPlayerCount || !nameEdit)
        return;
    tempPlayers[size_t(currentPlayer)]->setName(nameEdit->getText());
    isPlayerNameExisting();
    resetDialog(selectionOf(PlayersId), true);
}

// State slot 0 is not copied: copy i comes from slot i + 1, with the count clamped to maxPlayers.
// For example, actualPlayer 3 makes copy 2 current.
void EIGPlayer::initTempPlayers()
{
    TraceScope scope("EIGPlayer::initTempPlayers");
    EditInGameState* state = editState();
    const int32_t count = state ? std::clamp(state->playerCount, 0, maxPlayers) : 0;
    tempPlayerCount = count;
    currentPlayer = state ? state->actualPlayer - 1 : -1;
    for (int32_t i = 1; i <= count; ++i) {
        auto copy = std::make_unique<PlayerData>();
        copy->assignPlayerFields(state->players[size_t(i)]);
        tempPlayers.push_back(std::move(copy));
    }
}

void EIGPlayer::newPlayer()
{
    TraceScope scope("EIGPlayer::newPlayer");
    // When full, a message is shown and nothing is added.
    if (tempPlayerCount >= maxPlayers) {
        displayModalMessageBox(editorEnvironment ? editorEnvironment->rootView() : currentEnvironment,
                               loadTableString(11215), "", 0, 0);
        return;
    }
    auto copy = std::make_unique<PlayerData>();
    ++tempPlayerCount;
    // The counter makes names unique for the run. For example, the third player created is "Player
    // 3" even if the first two were deleted.
    ++newPlayerCounter;
    char name[32];
    std::snprintf(name, sizeof name, "Player %d", int(newPlayerCounter));
    copy->setName(name);
    copy->colour = 0;
    // A handle of 0 marks a copy with no session player yet; saveTempPlayers creates one for it.
    copy->playerHandle = 0;
    copy->isAI = 0;
    copy->startPos = StartPosition{DEFAULT_START_X, DEFAULT_START_Y};
    copy->party = 0;
    copy->tribe = 0;
    copy->statusFlag = 0;
    // The first tribe, in table order, that the tribe list would offer the new copy.
    if (gameSession && database)
        for (RecordHandle tribe = database->firstRecord(gameSession->tables.Tribes); tribe;
             tribe = database->nextChild(tribe, 0))
            if (offersTribe(tribe, -1)) {
                copy->tribe = tribe;
                copy->party = database->getParent(tribe, gameSession->relations.Party2Tribe);
                break;
            }
    tempPlayers.push_back(std::move(copy));
    // readBack applies only when an earlier copy was on show. At this point currentPlayer still
    // names that earlier copy, while the new copy is at the last index.
    resetDialog(tempPlayerCount - 1, tempPlayerCount > 1);
}

// The controls are not read back, since the copy they showed is gone. -1 keeps the position, so
// the next copy moves up into it, or the new last copy is shown. For example, deleting index 2 of
// 3 shows index 1.
void EIGPlayer::delPlayer()
{
    TraceScope scope("EIGPlayer::delPlayer");
    if (tempPlayerCount <= 0 || currentPlayer < 0 || currentPlayer >= tempPlayerCount)
        return;
    tempPlayers.erase(tempPlayers.begin() + currentPlayer);
    --tempPlayerCount;
    resetDialog(-1, false);
}

void EIGPlayer::isPlayerNameExisting()
{
    TraceScope scope("EIGPlayer::isPlayerNameExisting");
    // Each pair i < j is compared, and only the later name gets the mark. For example, "Bob",
    // "bob", "BOB" become "Bob", "bob_", "BOB_" in the first pass, and the second pass then makes
    // the last one "BOB__".
    for (int32_t i = 0; i < tempPlayerCount; ++i) {
        PlayerData& first = *tempPlayers[size_t(i)];
        if (first.getName().empty())
            first.setName("...");
        for (int32_t j = i + 1; j < tempPlayerCount; ++j) {
            PlayerData& later = *tempPlayers[size_t(j)];
            if (!platform::equalsIgnoreCase(first.getName(), later.getName()))
                continue;
            std::string name = later.getName();
            // A full field gives up its last byte for the mark.
            if (name.size() >= PLAYER_NAME_FIELD - 1)
                name.resize(PLAYER_NAME_FIELD - 2);
            later.setName(name + "_");
        }
    }
}

void EIGPlayer::killPlayersUnits(RecordHandle player)
{
    TraceScope scope("EIGPlayer::killPlayersUnits");
    // A handle of 0 means there is no session player, so there are no units to destroy.
    if (player == 0)
        return;
    if (EditInGameState* state = editState())
        state->destroyUnits(player);
}

void EIGPlayer::discardTempPlayers()
{
    TraceScope scope("EIGPlayer::discardTempPlayers");
    tempPlayers.clear();
    tempPlayerCount = 0;
    currentPlayer = 0;
}

// Runs on "ok". The current copy first takes the controls' values, then the state's slots, and
// last the session, are rewritten. The copies are dropped on every path out.
void EIGPlayer::saveTempPlayers()
{
    TraceScope scope("EIGPlayer::saveTempPlayers");
    if (tempPlayerCount > 0 && currentPlayer >= 0 && currentPlayer < tempPlayerCount)
        dialogToEditPlayer(*tempPlayers[size_t(currentPlayer)]);
    EditInGameState* state = editState();
    if (!state) {
        discardTempPlayers();
        return;
    }
    // Lock lists and knight templates follow their player, found by its
    // handle, not the slot number it had; a new player starts without any.
    std::vector<PlayerData> before(state->players.begin() + 1,
                                   state->players.begin() + 1 + std::clamp(state->playerCount, 0, maxPlayers));
    // Copy index i maps to state slot i + 1.
    auto entryOf = [&](int32_t index) -> PlayerData& { return state->players[size_t(index + 1)]; };
    for (int32_t i = 0; i < tempPlayerCount; ++i) {
        const PlayerData& copy = *tempPlayers[size_t(i)];
        PlayerData& entry = entryOf(i);
        entry.assignPlayerFields(copy);
        entry.lockedUnits.clear();
        entry.lockedBuildings.clear();
        entry.lockedInventions.clear();
        entry.knightTemplates.clear();
        if (copy.playerHandle == 0)
            continue;
        for (const PlayerData& old : before)
            if (old.playerHandle == copy.playerHandle) {
                entry.lockedUnits = old.lockedUnits;
                entry.lockedBuildings = old.lockedBuildings;
                entry.lockedInventions = old.lockedInventions;
                entry.knightTemplates = old.knightTemplates;
                break;
            }
    }
    state->playerCount = tempPlayerCount;
    // Converts back to the state's slot numbering, which starts at 1.
    state->actualPlayer = tempPlayerCount > 0 ? currentPlayer + 1 : 0;

    GameSession* session = gameSession;
    DataBase* db = database;
    if (!session || !db) {
        discardTempPlayers();
        return;
    }
    auto writeStart = [&](RecordHandle player, const PlayerData& copy) {
        void* data = db->getRecordData(player);
        if (!data)
            return;
        writeField(data, Fields::Players::StartX, startCoordinate(copy.startPos.x));
        writeField(data, Fields::Players::StartY, startCoordinate(copy.startPos.y));
    };
    auto tribeNumber = [&](RecordHandle tribe) -> int {
        return tribe ? readField(session->getRecordData(tribe), Fields::Tribes::TribeId) : 0;
    };
    std::vector<RecordHandle> existing;
    // The handles are gathered first because the loop below destroys and creates players.
    for (RecordHandle p = db->firstRecord(session->tables.Players); p; p = db->nextChild(p, 0))
        existing.push_back(p);
    std::vector<PlayerId> removed;
    for (RecordHandle player : existing) {
        const PlayerId id = session->getPlayerId(player);
        if (int32_t(id) < FirstMapPlayer || int32_t(id) > LastMapPlayer)
            continue;
        int32_t index = -1;
        for (int32_t i = 0; i < tempPlayerCount && index < 0; ++i)
            if (tempPlayers[size_t(i)]->playerHandle == player)
                index = i;
        // No copy holds this player, so it was deleted in the dialog. It is destroyed after the
        // loop, in reverse order.
        if (index < 0) {
            logPrintf("EIGPlayer: Player %d is being destroyed...\n", int(id));
            removed.push_back(id);
            continue;
        }
        PlayerData& copy = *tempPlayers[size_t(index)];
        writeStart(player, copy);
        const bool raceDiffers = session->getPlayersParty(player) != copy.party;
        const RecordHandle oldTribe = db->firstChild(player, session->relations.player2tribe);
        if (readText(session->getRecordData(player), Fields::Players::Name) != copy.getName())
            writeText(db->getRecordData(player), Fields::Players::Name, copy.getName());
        // A race change cannot be edited in place: the player is destroyed and created again under
        // the same id. The new handle goes into both the copy and the state slot, so the loops
        // below see it.
        if (raceDiffers) {
            logPrintf("EIGPlayer: Player %d is being destroyed...\n", int(id));
            killPlayersUnits(session->getPlayer(id));
            session->destroyPlayer(id);
            const RecordHandle created = session->newPlayer(id, tribeNumber(copy.tribe), copy.getName(),
                                                            copy.isAI != 0, 1, copy.colour, copy.statusFlag != 0);
            copy.playerHandle = created;
            entryOf(index).playerHandle = created;
            if (created)
                writeStart(created, copy);
            continue;
        }
        // With the race unchanged, only the tribe link is swapped.
        if (oldTribe != copy.tribe) {
            if (oldTribe)
                db->unlink(session->relations.player2tribe, oldTribe, true);
            if (copy.tribe)
                db->link(session->relations.player2tribe, player, copy.tribe);
        }
        uint16_t flags = readField(session->getRecordData(player), Fields::Players::PlayerFlags);
        // Both bits are cleared first, so each one ends up matching the copy exactly.
        flags = uint16_t(flags & ~(Fields::Players::AiPlayer | Fields::Players::Unlisted));
        if (copy.isAI)
            flags |= Fields::Players::AiPlayer;
        if (copy.statusFlag)
            flags |= Fields::Players::Unlisted;
        writeField(db->getRecordData(player), Fields::Players::PlayerFlags, flags);
    }
    for (auto id = removed.rbegin(); id != removed.rend(); ++id) {
        killPlayersUnits(session->getPlayer(*id));
        session->destroyPlayer(*id);
    }
    // Copies still without a handle get the lowest id from 4 that no earlier copy's player has.
    // For example, if copies 0 and 1 hold ids 4 and 6, copy 2 gets id 5.
    for (int32_t i = 0; i < tempPlayerCount; ++i) {
        PlayerData& copy = *tempPlayers[size_t(i)];
        if (copy.playerHandle != 0)
            continue;
        int32_t id = FirstMapPlayer;
        for (bool used = true; used; ) {
            used = false;
            for (int32_t k = 0; k < i && !used; ++k)
                used = int32_t(session->getPlayerId(tempPlayers[size_t(k)]->playerHandle)) == id;
            if (used)
                ++id;
        }
        const RecordHandle created = session->newPlayer(PlayerId(id), tribeNumber(copy.tribe), copy.getName(),
                                                        copy.isAI != 0, 1, copy.colour, copy.statusFlag != 0);
        copy.playerHandle = created;
        entryOf(i).playerHandle = created;
    }
    discardTempPlayers();
}

// An index of -1 keeps the current copy, and any index is clamped into range. For example, 5 with
// three copies shows copy 2. With no copies, currentPlayer becomes -1 and the field controls are
// hidden.
void EIGPlayer::resetDialog(int32_t index, bool readBack)
{
    TraceScope scope("EIGPlayer::resetDialog");
    if (readBack && currentPlayer >= 0 && currentPlayer < tempPlayerCount)
        dialogToEditPlayer(*tempPlayers[size_t(currentPlayer)]);
    const int32_t wanted = index == -1 ? currentPlayer : index;
    currentPlayer = tempPlayerCount > 0 ? std::clamp(wanted, 0, tempPlayerCount - 1) : -1;
    playerItems.clear();
    if (tempPlayerCount > 0) {
        showFieldControls(true);
        for (const auto& copy : tempPlayers)
            addTextItem(playerItems, copy->getName(), -1);
        if (IGListBox* players = list(PlayersId))
            players->setSelection(currentPlayer);
        editPlayerToDialog(*tempPlayers[size_t(currentPlayer)]);
    } else {
        showFieldControls(false);
    }
    // The script controls are always hidden. The palace button shows only for mission documents
    // that have a current copy.
    showControl(GotoPalaceId, false);
    showControl(ScriptId, false);
    showControl(ScriptOutId, false);
    EditInGameState* state = editState();
    if (state && state->documentKind == DOCUMENT_MISSION && currentPlayer >= 0)
        showControl(GotoPalaceId, true);
}

void EIGPlayer::editPlayerToDialog(PlayerData& record)
{
    TraceScope scope("EIGPlayer::editPlayerToDialog");
    tribeItems.clear();
    if (gameSession && database && record.party) {
        int32_t position = 0;
        // Only the tribes offersTribe allows are listed, so list positions count offered tribes
        // only. dialogToEditPlayer uses the same filter and order to turn a selection back into a
        // tribe.
        for (RecordHandle tribe : database->children(record.party, gameSession->relations.Party2Tribe)) {
            if (!offersTribe(tribe, currentPlayer))
                continue;
            addTextItem(tribeItems, displayName(tribe), -1);
            if (tribe == record.tribe)
                if (IGListBox* tribes = list(TribesId))
                    tribes->setSelection(position);
            ++position;
        }
    }
    raceItems.clear();
    if (gameSession && database) {
        const RecordHandle currentRace =
            currentPlayer >= 0 && currentPlayer < tempPlayerCount ? tempPlayers[size_t(currentPlayer)]->party : 0;
        int32_t position = 0;
        for (RecordHandle race = database->firstRecord(gameSession->tables.Parties); race;
             race = database->nextChild(race, 0), ++position) {
            addTextItem(raceItems, displayName(race), -1);
            if (race == currentRace)
                if (IGListBox* races = list(RacesId))
                    races->setSelection(position);
        }
    }
    if (nameEdit)
        nameEdit->setTextString(record.getName(), true);
    if (IGListBox* ai = list(IsAiId))
        ai->setSelection(record.isAI ? 0 : 1);
    const struct {
        int32_t slider, out, value;
    } sliders[] = {{ReputationId, RepuOutId, record.reputation}, {GodsMoodId, GodsOutId, record.godsMood}};
    for (const auto& s : sliders) {
        if (auto* slider = dynamic_cast<IGSlider*>(control(s.slider)))
            slider->value = std::clamp(s.value, slider->min, slider->max);
        setCaption(s.out, decimal(s.value));
    }
    if (IGListBox* colours = list(ColoursId))
        colours->setSelection(record.colour);
    showControl(TakeoverId, false);
    setCaption(ScriptOutId, record.scriptChosen ? record.getScriptFileName() : std::string());
}

void EIGPlayer::dialogToEditPlayer(PlayerData& record)
{
    TraceScope scope("EIGPlayer::dialogToEditPlayer");
    const int32_t s = selectionOf(RacesId);
    const RecordHandle race = raceAt(s);
    const int32_t t = selectionOf(TribesId);
    // The tribe is kept unless both a race and a tribe row are selected. The t-th offered tribe is
    // taken. For example, with tribes A (held by another copy), B and C, t = 1 gives C.
    if (race && t >= 0 && gameSession && database) {
        int32_t position = 0;
        for (RecordHandle tribe : database->children(race, gameSession->relations.Party2Tribe)) {
            if (!offersTribe(tribe, currentPlayer))
                continue;
            if (position++ == t) {
                record.tribe = tribe;
                break;
            }
        }
    }
    // With no race selected, raceAt gives 0 and the copy's party becomes 0.
    record.party = race;
    if (nameEdit)
        record.setName(nameEdit->getText());
    isPlayerNameExisting();
    record.isAI = selectionOf(IsAiId) == 0 ? 1 : 0;
    if (auto* slider = dynamic_cast<IGSlider*>(control(ReputationId)))
        record.reputation = slider->value;
    if (auto* slider = dynamic_cast<IGSlider*>(control(GodsMoodId)))
        record.godsMood = slider->value;
    // With no colour selected, -1 becomes 255.
    record.colour = uint8_t(selectionOf(ColoursId));
    // Saving then always writes the Unlisted flag as cleared.
    record.statusFlag = 0;
}

// Runs when the race selection changes. The current copy's tribe becomes the first tribe of the
// new race that no session player holds, or 0 if there is none.
void EIGPlayer::resetTribeList()
{
    TraceScope scope("EIGPlayer::resetTribeList");
    const RecordHandle race = raceAt(selectionOf(RacesId));
    tribeItems.clear();
    if (currentPlayer < 0 || currentPlayer >= tempPlayerCount)
        return;
    PlayerData& copy = *tempPlayers[size_t(currentPlayer)];
    copy.tribe = 0;
    if (!race || !gameSession || !database)
        return;
    for (RecordHandle tribe : database->children(race, gameSession->relations.Party2Tribe)) {
        if (database->getParent(tribe, gameSession->relations.player2tribe))
            continue;
        addTextItem(tribeItems, displayName(tribe), -1);
        if (copy.tribe == 0) {
            copy.tribe = tribe;
            if (IGListBox* tribes = list(TribesId))
                tribes->setSelection(0);
        }
    }
}

void EIGPlayer::gotoPalace()
{
    TraceScope scope("EIGPlayer::gotoPalace");
    if (currentPlayer < 0 || currentPlayer >= tempPlayerCount || !gameSession)
        return;
    const RecordHandle player = tempPlayers[size_t(currentPlayer)]->playerHandle;
    // Only copies that already have a session player can have a palace.
    if (!player)
        return;
    const RecordHandle palace = gameSession->getPlayersPalace(player);
    if (!palace)
        return;
    const ObjectEntry* object = gameSession->mapStore.getObject(gameSession->getUnitsObjectId(palace));
    EditInGameState* state = editState();
    EIGMapView* view = state ? state->getMapView() : nullptr;
    if (!object || !view)
        return;
    // The view scrolls in map pixels: the palace's cell projected as the map draws it.
    const float x = float(object->x), y = float(object->y);
    // For example, cell (10, 20) scrolls to (17024, 960).
    const float point[2] = {(y - x) * 64.0f + 16384.0f, (x + y) * 32.0f};
    view->setScrollPosition(point);
}

// Only the current copy's script size and data are cleared. scriptChosen and the file name stay as
// they are.
void EIGPlayer::loadScript()
{
    TraceScope scope("EIGPlayer::loadScript");
    if (currentPlayer < 0 || currentPlayer >= tempPlayerCount)
        return;
    PlayerData& copy = *tempPlayers[size_t(currentPlayer)];
    copy.scriptSize = 0;
    copy.scriptData.reset();
}

void openPlayersDialog()
{
    IGViewBase* root = playerDialogParent();
    // The dialog deletes itself on "ok" or "cancel", so the pointer is not kept. The rect is x
    // 100, y 100, 320 wide and 400 high.
    new (TRACKED("EditorMenuBar::onNotify EIGPlayer"))
        EIGPlayer(PLAYERS_DIALOG_ID, root, Rect{100, 100, 320, 400}, loadTableString(11200), true, true);
}
