/*
 * Lets the editor mark, for each player, which inventions the player already owns and set the
 * player's technology level. The constructor builds one name-sorted list of InventionEntry rows
 * per player from the session's unit properties of class Invention. Each row's mark comes from the
 * invention units the player owns. currentPlayer selects the list shown and player record
 * currentPlayer + 1. Clicks toggle marks through makeInvention and removeInvention, which follow
 * requirement relations recursively. The level buttons run setToTechlevel at once, and ok calls
 * saveChanges, which creates or destroys units until the session matches the marks.
 */
#include "game/dialogs/EIGOptions.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/PlayerDialogHelpers.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/state/ListSkin.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* DialogFile = "erfindungen.dlg";
// The colour of rows marked invented; all other rows are drawn in ListItemWhite.
constexpr uint16_t InventedColour = 0xFFF0;

} // namespace

EIGOptions::EIGOptions(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal, bool)
    : EditorDialogBase(id, parent, rect, std::move(caption), modal, false)
{
    TraceScope scope("EIGOptions::EIGOptions");
    EditInGameState* state = editState();
    // Players are records 1 to count, so count is kept below EDITOR_PLAYER_RECORDS; with no state
    // it is 0 and state is never read.
    const int32_t count = state ? std::clamp(state->playerCount, 0, EDITOR_PLAYER_RECORDS - 1) : 0;
    for (int32_t p = 1; p <= count; ++p) {
        const PlayerData& record = state->players[size_t(p)];
        playerItems.addItem(record.getName(), -1, 0, ListItemColour, nullptr, 0, nullptr, nullptr);
        std::vector<InventionEntry> rows;
        // Only properties of class Invention become rows, each marked by whether the player owns
        // such a unit now.
        for (RecordHandle r : partyProperties(gameSession, record.playerHandle)) {
            const void* data = gameSession->getRecordData(r);
            if (readField(data, Fields::UnitProperties::UnitClass) != Fields::UnitClasses::Invention)
                continue;
            InventionEntry row;
            row.name = unitPropertiesName(*gameSession, r);
            row.typeId = readField(data, Fields::UnitProperties::TypeId);
            row.invented = isInvented(row.typeId, record.playerHandle);
            // Insertion sort: the new row goes before the first row whose name is not before it.
            // Rows thus stay in ascending nameBeforeBytes order, and a duplicate name lands ahead
            // of its equal.
            auto at = std::find_if(rows.begin(), rows.end(),
                                   [&](const InventionEntry& other) { return !nameBeforeBytes(other.name, row.name); });
            rows.insert(at, std::move(row));
        }
        inventionLists.push_back(std::move(rows));
    }
    const struct {
        const char* name;
        int32_t id;
    } symbols[] = {{"currentplayer", CurrentPlayerId}, {"inventionlist", InventionListId}, {"TL1", TL1Id},
                   {"TL2", TL2Id}, {"TL3", TL3Id}, {"ok", OkId}, {"cancel", CancelId}};
    for (const auto& s : symbols)
        registerDialogSymbol(s.name, s.id);
    const Rect local{0, 0, rect.width, rect.height};
    dialogRoot = loadDialog(DialogFile, this, &local);
    clearDialogSymbols();
    // With no player chosen yet the dialog starts on the first.
    currentPlayer = count > 0 ? std::clamp(state->actualPlayer - 1, 0, count - 1) : -1;
    if (IGListBox* players = list(CurrentPlayerId)) {
        skinListBox(players, &playerItems);
        players->setSelection(currentPlayer);
    }
    if (IGListBox* inventions = list(InventionListId)) {
        inventions->setItemStore(&inventionItems);
        inventions->setBrightHighlight(true);
        inventions->setShowFrame(true, ListFrameColour);
        skinScrollBar(inventions->slider, false);
    }
    // checkTechlevel reads the shown player's level before resetLists draws the buttons and the
    // rows.
    checkTechlevel();
    resetLists();
}

EIGOptions::~EIGOptions()
{
    closePlayerDialog(dialogRoot, {CurrentPlayerId, InventionListId}, "EIGOptions::~EIGOptions");
}

EditInGameState* EIGOptions::editState() const
{
    return playerDialogState(gameState);
}

IGListBox* EIGOptions::list(int32_t id) const
{
    return playerDialogList(dialogRoot, id, DialogFile);
}

std::vector<InventionEntry>* EIGOptions::shownRows()
{
    return playerRows(inventionLists, currentPlayer);
}

RecordHandle EIGOptions::shownPlayer() const
{
    EditInGameState* state = editState();
    if (!state || currentPlayer < 0 || currentPlayer >= int32_t(inventionLists.size()))
        return 0;
    // Record 0 is skipped, so list index n belongs to player record n + 1; 0 means no player.
    return state->players[size_t(currentPlayer + 1)].playerHandle;
}

RecordHandle EIGOptions::propertiesOf(uint32_t typeId)
{
    if (!gameSession || !database)
        return 0;
    // The index compares the type id where a record holds it.
    std::vector<uint8_t> key(database->getTableDesc(gameSession->tables.UnitProperties)->dataSize, 0);
    // A zero-filled record of the table's size holds only the type id, cut to 16 bits; 0 comes
    // back when there is no session or database.
    writeField(key.data(), Fields::UnitProperties::TypeId, uint16_t(typeId));
    return database->findByU16KeyAt42(gameSession->indexes.Props_TypeId, key.data());
}

RecordHandle EIGOptions::unitTypeOf(uint32_t typeId)
{
    const RecordHandle properties = propertiesOf(typeId);
    // The unit type is the parent of the properties record through unitType2property, or 0 when no
    // properties record matches.
    return properties ? database->getParent(properties, gameSession->relations.unitType2property) : 0;
}

std::vector<RecordHandle> EIGOptions::inventionUnits(RecordHandle player)
{
    std::vector<RecordHandle> units;
    if (!player || !gameSession || !database)
        return units;
    const uint32_t owned = gameSession->relations.Player2Unit;
    // Every unit the player owns is checked; a unit counts only if its properties record exists
    // and has class Invention.
    for (RecordHandle unit : database->children(player, owned)) {
        const RecordHandle properties = database->getParent(unit, gameSession->relations.Property2Unit);
        if (properties && readField(gameSession->getRecordData(properties), Fields::UnitProperties::UnitClass) ==
                              Fields::UnitClasses::Invention)
            units.push_back(unit);
    }
    return units;
}

// Asks the session, not the marks: true if any invention unit of the player has this type id.
bool EIGOptions::isInvented(uint32_t typeId, RecordHandle player)
{
    TraceScope scope("EIGOptions::isInvented (uint)");
    for (RecordHandle unit : inventionUnits(player)) {
        const RecordHandle properties = database->getParent(unit, gameSession->relations.Property2Unit);
        if (readField(gameSession->getRecordData(properties), Fields::UnitProperties::TypeId) == typeId)
            return true;
    }
    return false;
}

// The same test, made on the properties record's name text.
bool EIGOptions::isInvented(const std::string& name, RecordHandle player)
{
    TraceScope scope("EIGOptions::isInvented (char*)");
    for (RecordHandle unit : inventionUnits(player)) {
        const RecordHandle properties = database->getParent(unit, gameSession->relations.Property2Unit);
        if (readText(gameSession->getRecordData(properties), Fields::UnitProperties::Name) == name)
            return true;
    }
    return false;
}

void EIGOptions::makeInvention(uint32_t typeId)
{
    TraceScope scope("EIGOptions::makeInvention");
    std::vector<InventionEntry>* rows = shownRows();
    if (!rows)
        return;
    // Only rows in the shown player's list can be marked; a type id without a row is ignored.
    auto row = std::find_if(rows->begin(), rows->end(), [&](const InventionEntry& r) { return r.typeId == typeId; });
    // The mark goes first: it ends a cycle of requirements.
    if (row == rows->end() || row->invented)
        return;
    row->invented = true;
    logPrintf("    - %s wird erfunden\n", row->name.c_str());
    // A type under TechLevels raises techLevel, LevelTwo to at least 1 and LevelThree to at least
    // 2; it never lowers it.
    const RecordHandle unitType = unitTypeOf(typeId);
    if (gameSession->isTypeOfType(unitType, supertypes::TechLevels)) {
        if (gameSession->isTypeOfType(unitType, types::LevelTwo))
            techLevel = std::max<uint8_t>(techLevel, 1);
        else if (gameSession->isTypeOfType(unitType, types::LevelThree))
            techLevel = std::max<uint8_t>(techLevel, 2);
    }
    // Each requirement record hangs under this properties record through who2requirements, and its
    // parent through what2requirements is the needed unit. Needed inventions are marked in turn,
    // so marking an invention marks everything it depends on.
    const RecordHandle properties = propertiesOf(typeId);
    const uint32_t who = gameSession->relations.who2requirements;
    for (RecordHandle need : database->children(properties, who)) {
        const RecordHandle needed = database->getParent(need, gameSession->relations.what2requirements);
        const void* data = needed ? gameSession->getRecordData(needed) : nullptr;
        if (data && readField(data, Fields::UnitProperties::UnitClass) == Fields::UnitClasses::Invention)
            makeInvention(readField(data, Fields::UnitProperties::TypeId));
    }
}

void EIGOptions::removeInvention(uint32_t typeId)
{
    TraceScope scope("EIGOptions::removeInvention");
    std::vector<InventionEntry>* rows = shownRows();
    if (!rows)
        return;
    auto row = std::find_if(rows->begin(), rows->end(), [&](const InventionEntry& r) { return r.typeId == typeId; });
    if (row == rows->end() || !row->invented)
        return;
    row->invented = false;
    // Level 1 is the lowest: no value below it matches a button.
    if (gameSession->isTypeOfType(unitTypeOf(typeId), supertypes::TechLevels) && techLevel > 0)
        --techLevel;
    // The walk runs the other way: requirements naming this unit as needed lead, through
    // who2requirements, to the inventions that need it. Those are unmarked in turn, stopping at
    // rows that are already clear.
    const RecordHandle properties = propertiesOf(typeId);
    const uint32_t what = gameSession->relations.what2requirements;
    for (RecordHandle need : database->children(properties, what)) {
        const RecordHandle needing = database->getParent(need, gameSession->relations.who2requirements);
        const void* data = needing ? gameSession->getRecordData(needing) : nullptr;
        if (data && readField(data, Fields::UnitProperties::UnitClass) == Fields::UnitClasses::Invention)
            removeInvention(readField(data, Fields::UnitProperties::TypeId));
    }
}

void EIGOptions::setToTechlevel()
{
    TraceScope scope("EIGOptions::setToTechlevel");
    const RecordHandle player = shownPlayer();
    std::vector<InventionEntry>* rows = shownRows();
    if (!player || !rows)
        return;
    // techLevel counts from 0 and the session from 1: TL2 gives techLevel 1 and session level 2.
    const int level = techLevel + 1;
    std::vector<ObjectId> objects;
    // All the player's invention units are destroyed, latest first, whatever the marks say; units
    // for the new marks are only made by saveChanges on ok.
    for (RecordHandle unit : inventionUnits(player))
        objects.push_back(gameSession->getUnitsObjectId(unit));
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
        gameSession->destroyUnit(*object, 1);
    gameSession->setTechlevel(player, level);
    // Marks are cleared first. Each row whose getTechlevelFromInventions value is at most
    // techLevel is then marked, except the LevelTwo and LevelThree types. With TL2, rows of value
    // 0 or 1 are marked, together with their requirements.
    for (InventionEntry& row : *rows)
        row.invented = false;
    for (size_t i = 0; i < rows->size(); ++i) {
        const InventionEntry row = (*rows)[i];
        const int v = gameSession->getTechlevelFromInventions(propertiesOf(row.typeId));
        logPrintf("Erfindung: %s - Techlevel: %d\n", row.name.c_str(), v);
        const RecordHandle unitType = unitTypeOf(row.typeId);
        if (v <= techLevel && !gameSession->isTypeOfType(unitType, types::LevelTwo) &&
            !gameSession->isTypeOfType(unitType, types::LevelThree))
            makeInvention(row.typeId);
    }
}

void EIGOptions::checkTechlevel()
{
    TraceScope scope("EIGOptions::checkTechlevel");
    const RecordHandle player = shownPlayer();
    // Session level 3 gives techLevel 2 and lights TL3; level 0, or no player, gives 0.
    techLevel = uint8_t(std::max(gameSession && player ? gameSession->getTechlevel(player) - 1 : 0, 0));
    showTechlevel();
}

void EIGOptions::showTechlevel()
{
    const int32_t buttons[] = {TL1Id, TL2Id, TL3Id};
    for (int32_t level = 0; level < 3; ++level)
        if (auto* button = dynamic_cast<IGButton*>(dialogControl(dialogRoot, buttons[level], DialogFile)))
            button->checked = level == techLevel && button->toggle;
}

void EIGOptions::saveChanges()
{
    TraceScope scope("EIGOptions::saveChanges");
    EditInGameState* state = editState();
    if (!state || !gameSession)
        return;
    std::vector<ObjectId> doomed;
    // List p - 1 belongs to player record p, the same mapping the constructor used.
    for (size_t p = 1; p <= inventionLists.size(); ++p) {
        const RecordHandle player = state->players[p].playerHandle;
        for (const InventionEntry& row : inventionLists[p - 1]) {
            const bool has = isInvented(row.typeId, player);
            // For a removed mark, every unit of that type the player owns is collected for
            // destruction; for an added mark, one unit of that type is created at cell (0, 0).
            if (has && !row.invented) {
                for (RecordHandle unit : inventionUnits(player)) {
                    const RecordHandle properties = database->getParent(unit, gameSession->relations.Property2Unit);
                    if (readField(gameSession->getRecordData(properties), Fields::UnitProperties::TypeId) == row.typeId)
                        doomed.push_back(gameSession->getUnitsObjectId(unit));
                }
            } else if (!has && row.invented) {
                gameSession->newUnit(gameSession->getPlayerId(player), propertiesOf(row.typeId), Point<int>{0, 0},
                                     0, 0);
            }
        }
    }
    // Units are destroyed only after every row has been compared, latest first, so each isInvented
    // call sees the session as it was before saving.
    for (auto object = doomed.rbegin(); object != doomed.rend(); ++object)
        gameSession->destroyUnit(*object, 1);
}

void EIGOptions::resetLists()
{
    TraceScope scope("EIGOptions::resetLists");
    showTechlevel();
    // The list is rebuilt from the shown rows on each call, coloured by mark, with no row left
    // selected.
    inventionItems.clear();
    if (std::vector<InventionEntry>* rows = shownRows())
        for (const InventionEntry& row : *rows) {
            const int32_t item = inventionItems.addItem(row.name, -1, 0, ListItemColour, nullptr, 0, nullptr, nullptr);
            inventionItems.setItemColor(item, row.invented ? InventedColour : ListItemWhite);
        }
    if (IGListBox* inventions = list(InventionListId))
        inventions->setSelection(-1);
}

void EIGOptions::clickedInventionList()
{
    TraceScope scope("EIGOptions::clickedInventionList");
    IGListBox* inventions = list(InventionListId);
    const int32_t index = inventions ? inventions->getSelection() : -1;
    std::vector<InventionEntry>* rows = shownRows();
    // No selection, no shown list or an index past the rows does nothing.
    if (index < 0 || !rows || index >= int32_t(rows->size()))
        return;
    const InventionEntry& row = (*rows)[size_t(index)];
    // A click toggles the row, with its requirements or dependants following.
    if (row.invented)
        removeInvention(row.typeId);
    else
        makeInvention(row.typeId);
    inventions->setSelection(-1);
}

void EIGOptions::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EIGOptions::onNotify");
    if (!sender)
        return;
    const int32_t id = sender->id;
    // Picking another player reads that player's level from the session and redraws.
    if (id == CurrentPlayerId && code == 10) {
        currentPlayer = pickedPlayer(list(CurrentPlayerId), inventionLists.size(), currentPlayer);
        checkTechlevel();
        resetLists();
    } else if (id == InventionListId && code == 10) {
        clickedInventionList();
        resetLists();
    } else if ((id == TL1Id || id == TL2Id || id == TL3Id) && code == 2) {
        // TL1Id, TL2Id and TL3Id are consecutive, so the button pressed gives techLevel 0, 1 or 2.
        techLevel = uint8_t(id - TL1Id);
        setToTechlevel();
        resetLists();
    } else if (id == OkId && code == 2) {
        // Marks reach the session only here; cancel drops them.
        saveChanges();
        delete this;
    } else if (id == CancelId && code == 2) {
        delete this;
    }
}

void openInventionsDialog()
{
    IGViewBase* root = playerDialogParent();
    // The dialog is allocated through TRACKED and the pointer is not kept; the dialog deletes
    // itself on ok or cancel.
    new (TRACKED("EditorMenuBar::onNotify EIGOptions"))
        EIGOptions(INVENTIONS_DIALOG_ID, root, Rect{100, 100, 325, 400}, loadTableString(41164), true, true);
}
