// The unit dialog's settler state: marriage and children, dwelling and
// employer; and the residents a building takes in and lets out.
#include "game/dialogs/EIGUnitDialog.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/map/MapStore.h"
#include "game/mapview/EditorCalls.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/InGameState.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/MouseAnimation.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Single and Married act as a pair of exclusive checkboxes and Children is the list "kinder"; the
// ids from 200 show the building's counts.
constexpr int32_t Single = 100, Married = 101, Children = 102, Employer = 103, Dwelling = 104;
constexpr int32_t Operator = 200, Families = 201, Inside = 202;

// The blocking mask and search limit are passed unchanged to getFreePosition for every free-cell
// search in this file.
constexpr uint32_t BlockingMask = 0x52F;
constexpr int32_t SearchLimit = 128;
constexpr unsigned HasWorkerText = 41175;
constexpr unsigned NeedsWorkerText = 41165;
constexpr unsigned NoFreeFlatText = 47047;
constexpr unsigned UnsuitableText = 47048;

// Shows a string-table text in a modal message box on the current environment.
void showMessage(unsigned textId)
{
    displayModalMessageBox(currentEnvironment, loadTableString(textId), "", 0, 0);
}

// Copies the children into a vector, so callers can link or unlink units while walking them.
std::vector<RecordHandle> childrenOf(DataBase& database, RecordHandle parent, uint32_t relation)
{
    std::vector<RecordHandle> out;
    for (RecordHandle r : database.children(parent, relation))
        out.push_back(r);
    return out;
}

} // namespace

// Reads the record header straight from the database's memory; a zero data field means the record
// was deleted, though its handle is still nonzero.
bool EIGUnitDialog::recordAlive(const DataBase& database, RecordHandle record)
{
    if (!record)
        return false;
    RecordHeader header;
    std::memcpy(&header, database.resolve(record), sizeof header);
    return header.data != 0;
}

// 0 when the unit or the database is missing, or when the unit has no family.
RecordHandle EIGUnitDialog::familyOf(RecordHandle unit)
{
    return unit && database ? database->getParent(unit, gameSession->relations.family2unit) : 0;
}

// Goes from unit to properties to unit type, then looks the type value up again with findUnitType;
// 0 when any link of that chain is missing.
RecordHandle EIGUnitDialog::unitTypeRecord(RecordHandle unit)
{
    if (!unit || !database)
        return 0;
    const SessionRelations& rel = gameSession->relations;
    const RecordHandle props = database->getParent(unit, rel.Property2Unit);
    const RecordHandle type = props ? database->getParent(props, rel.unitType2property) : 0;
    return type ? gameSession->findUnitType(readField(gameSession->getRecordData(type), Fields::UnitTypes::Type)) : 0;
}

bool EIGUnitDialog::isOfType(RecordHandle unit, uint32_t type)
{
    const RecordHandle record = unitTypeRecord(unit);
    return record && gameSession->isTypeOfType(record, type);
}

uint8_t EIGUnitDialog::classOf(RecordHandle unit)
{
    const RecordHandle props = unit && database ? database->getParent(unit, gameSession->relations.Property2Unit) : 0;
    return props ? readField(gameSession->getRecordData(props), Fields::UnitProperties::UnitClass) : 0;
}

// Only civilians may marry: the unit's type must derive from the civilians supertype.
bool EIGUnitDialog::settlerMayMarry(RecordHandle unit)
{
    return isOfType(unit, supertypes::Civilians);
}

// Searches from the unit's current position for a cell with a 1 by 1 footprint, bounded by
// SearchLimit.
bool EIGUnitDialog::getFreePosNearUnit(RecordHandle unit, Point<int>& cell)
{
    TraceScope scope("EIGUnitDialog::getFreePosNearUnit");
    Point<int> start;
    gameSession->getUnitsPosition(start, unit);
    return gameSession->getFreePosition(cell, start, Point<int>{1, 1}, BlockingMask, SearchLimit);
}

// Only records the wish and sets the checkboxes; saveChanges applies it. Unmarrying also shows 0
// children and disables the list.
void EIGUnitDialog::setMarried(bool married)
{
    TraceScope scope("EIGUnitDialog::setMarried");
    wishedMarried = married;
    setChecked(Single, !married);
    setChecked(Married, married);
    IGListBox* children = list(Children);
    if (married) {
        if (children)
            children->setActive(true);
    } else {
        showChildren(0);
        if (children)
            children->setActive(false);
    }
}

void EIGUnitDialog::setDwelling(RecordHandle building)
{
    TraceScope scope("EIGUnitDialog::setDwelling");
    if (!gameSession || !unitRecord)
        return;
    const SessionRelations& rel = gameSession->relations;
    // A dwelling is tied to the family, not the settler, so a settler without a family gets a new
    // one first; that family stays even when the pick fails.
    if (!familyOf(unitRecord)) {
        const RecordHandle family = database->newRecord(gameSession->tables.Families);
        gameSession->setUnitsFamily(family, unitRecord);
    }
    // Suitable means a record of the units table, of building class, whose type derives from the
    // dwellings or the palace. Example: a mill is refused with the unsuitable message, and a full
    // dwelling with the no-free-flat message.
    const bool suitable = building && database->getRecordTable(building) == gameSession->tables.Units &&
                          classOf(building) == Fields::UnitClasses::Building &&
                          (isOfType(building, supertypes::Dwellings) || isOfType(building, types::Palace));
    if (!suitable)
        showMessage(UnsuitableText);
    else if (gameSession->getFreeFlats(building) != 0)
        gameSession->setUnitsDwelling(unitRecord, building, true);
    else
        showMessage(NoFreeFlatText);
    // The checkbox follows the family's actual dwelling link, so a failed pick leaves it showing
    // the earlier state.
    const RecordHandle family = familyOf(unitRecord);
    setChecked(Dwelling, family && database->getParent(family, rel.dwelling2family));
    startMouseAnimation(0);
}

void EIGUnitDialog::setEmployer(RecordHandle building)
{
    TraceScope scope("EIGUnitDialog::setEmployer");
    if (!gameSession || !unitRecord)
        return;
    const SessionRelations& rel = gameSession->relations;
    // A click on anything but a building ends the pick silently: no message, and the checkbox is
    // left as it was.
    if (!building || database->getRecordTable(building) != gameSession->tables.Units ||
        classOf(building) != Fields::UnitClasses::Building) {
        startMouseAnimation(0);
        return;
    }
    const RecordHandle current = database->getParent(unitRecord, rel.Employer2Unit);
    // Picking the current employer changes nothing. Otherwise the employer type linked to the
    // settler's type must equal the building's type record exactly; a type merely derived from it
    // is refused.
    if (current != building) {
        const RecordHandle settlerType = unitTypeRecord(unitRecord);
        const RecordHandle employerType = settlerType ? database->getParent(settlerType, rel._employer2employee) : 0;
        if (!employerType || employerType != unitTypeRecord(building)) {
            showMessage(UnsuitableText);
        } else {
            // The old link is removed and the session is told of no employer before the new one is
            // set.
            if (current) {
                database->unlink(rel.Employer2Unit, unitRecord, true);
                gameSession->setUnitsEmployer(unitRecord, 0, true);
            }
            gameSession->setUnitsEmployer(unitRecord, building, true);
        }
    }
    setChecked(Employer, database->getParent(unitRecord, rel.Employer2Unit) != 0);
    startMouseAnimation(0);
}

void EIGUnitDialog::setInBuilding(bool in)
{
    TraceScope scope("EIGUnitDialog::setInBuilding");
    // A mine cavern's record is its properties: it holds nobody.
    if (!gameSession || !unitRecord || database->getRecordTable(unitRecord) != gameSession->tables.Units)
        return;
    const SessionRelations& rel = gameSession->relations;
    MapStore& map = gameSession->mapStore;
    const RecordHandle building = unitRecord;
    // Taking in: each member of each family dwelling here that is not already inside is taken off
    // the map, linked as inside, and its map entry moved onto the building's cell.
    if (in) {
        Point<int> cell;
        gameSession->getUnitsPosition(cell, building);
        for (RecordHandle family : childrenOf(*database, building, rel.dwelling2family))
            for (RecordHandle member : childrenOf(*database, family, rel.family2unit)) {
                if (database->getParent(member, rel.Master2Unit))
                    continue;
                const ObjectId id = gameSession->getUnitsObjectId(member);
                map.resetObject(id);
                database->link(rel.Master2Unit, building, member);
                if (ObjectEntry* object = map.getObject(id)) {
                    object->x = uint16_t(cell.x);
                    object->y = uint16_t(cell.y);
                }
            }
    } else {
        // Letting out walks a copy of the inside list, since each unlink changes it, and places
        // the units last first; a unit that finds no free cell stays inside and linked.
        const std::vector<RecordHandle> inside = childrenOf(*database, building, rel.Master2Unit);
        for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
            Point<int> cell;
            if (!getFreePosNearUnit(building, cell)) {
                logPrintf("EIGUnitDialog::setInBuilding: no free cell near the building, the unit stays inside\n");
                continue;
            }
            const ObjectId id = gameSession->getUnitsObjectId(*it);
            if (ObjectEntry* object = map.getObject(id)) {
                object->x = uint16_t(cell.x);
                object->y = uint16_t(cell.y);
                // The pixel position follows from the cell. Example: cell x 2, y 3 gives (3 - 2) *
                // 64 + 16384 = 16448 and (2 + 3) * 32 + 32 = 192.
                object->setPixels(uint16_t((cell.y - cell.x) * 64 + 16384), uint16_t((cell.x + cell.y) * 32 + 32));
            }
            map.setObject(id);
            database->unlink(rel.Master2Unit, *it, true);
        }
    }
    // Refreshes the captions with the new counts of inside units and dwelling families.
    setCheckBoxes();
}

void EIGUnitDialog::setCheckBoxes()
{
    TraceScope scope("EIGUnitDialog::setCheckBoxes");
    // Only records of the units table get captions; a mine cavern returns here.
    if (!gameSession || !database || (unitRecord && database->getRecordTable(unitRecord) != gameSession->tables.Units))
        return;
    const SessionRelations& rel = gameSession->relations;
    std::string operatorText;
    // An existing employee takes precedence over the need for one; with neither, the caption is
    // empty.
    if (unitRecord && database->firstChild(unitRecord, rel.Employer2Unit))
        operatorText = loadTableString(HasWorkerText);
    else if (unitRecord && gameSession->needsUnitAWorker(unitRecord))
        operatorText = loadTableString(NeedsWorkerText);
    setCaption(Operator, operatorText);
    setCaption(Inside, std::to_string(database->getChildCount(unitRecord, rel.Master2Unit)));
    setCaption(Families, std::to_string(database->getChildCount(unitRecord, rel.dwelling2family)));
}

// Returns 0, and the settler stays single, when no free cell lies near the settler.
RecordHandle EIGUnitDialog::createSpouse(RecordHandle settler, RecordHandle player)
{
    Point<int> cell;
    if (!getFreePosNearUnit(settler, cell)) {
        logPrintf("EIGUnitDialog::saveChanges: no free cell for a spouse\n");
        return 0;
    }
    const RecordHandle props = gameSession->getPropsIDOfPlayer(types::Spouse, player, 0);
    return gameSession->newUnit(gameSession->getPlayerId(player), props, cell, 0, 0);
}

void EIGUnitDialog::saveChanges()
{
    TraceScope scope("EIGUnitDialog::saveChanges");
    // Refreshes gameSession and database from the current session whenever there is one.
    if (GameSession* current = currentGameSession()) {
        gameSession = current;
        database = current->database;
    }
    // Stops when the record was deleted, or when its object id no longer matches the shown object,
    // as when the handle now belongs to another unit.
    if (!gameSession || !database || !recordAlive(*database, unitRecord) ||
        gameSession->getUnitsObjectId(unitRecord) != objectId) {
        logPrintf("EIGUnitDialog::saveChanges aborted. Unit was already deleted,\n");
        return;
    }
    const SessionRelations& rel = gameSession->relations;
    const RecordHandle settler = unitRecord;
    const RecordHandle player = database->getParent(settler, rel.Player2Unit);
    const bool married = wishedMarried;
    // Children count only for a married settler; an unmarried wish always means 0.
    const uint8_t wished = married && wishedChildren > 0 ? uint8_t(wishedChildren) : 0;
    RecordHandle family = familyOf(settler);
    uint8_t existing = 0;
    if (!family) {
        // On this path existing stays 0, so a settler married here also gets every wished child in
        // the same save.
        if (married) {
            // A family of its own first, so that the next save finds the spouse.
            family = database->newRecord(gameSession->tables.Families);
            gameSession->setUnitsFamily(family, settler);
            if (const RecordHandle spouse = createSpouse(settler, player))
                gameSession->marry(settler, spouse);
        }
    } else {
        // A family is counted as the settler, a spouse and the children, so two or more members
        // means a spouse. Example: 5 members give a spouse and 3 children.
        const uint8_t members = uint8_t(database->getChildCount(family, rel.family2unit));
        const bool hasSpouse = members >= 2;
        existing = hasSpouse ? uint8_t(members - 2) : 0;
        // Divorce removes every other member, children included, through the editor's unit
        // removal, and clears the dwelling checkbox.
        if (hasSpouse && !married) {
            std::vector<ObjectId> others;
            for (RecordHandle member : childrenOf(*database, family, rel.family2unit))
                if (member != settler)
                    others.push_back(gameSession->getUnitsObjectId(member));
            for (auto it = others.rbegin(); it != others.rend(); ++it)
                editorRemoveUnit(*it);
            setChecked(Dwelling, false);
        } else if (!hasSpouse && married) {
            if (const RecordHandle spouse = createSpouse(settler, player))
                gameSession->setUnitsFamily(family, spouse);
        }
    }
    // Removing a member may have taken the settler along.
    if (!recordAlive(*database, settler) || familyOf(settler) != family)
        family = 0;
    // Too many children: removes children from the front of the member list until the difference
    // is met; the next member is taken before each removal, since removal unlinks the current one.
    if (family && wished < existing) {
        uint8_t diff = uint8_t(existing - wished);
        RecordHandle member = database->firstChild(family, rel.family2unit);
        while (member && diff > 0) {
            const RecordHandle next = database->nextChild(member, rel.family2unit);
            if (isOfType(member, supertypes::Children)) {
                --diff;
                editorRemoveUnit(gameSession->getUnitsObjectId(member));
            }
            member = next;
        }
    } else if (family && wished > existing) {
        const RecordHandle party = gameSession->getPlayersParty(player);
        const uint32_t partyType = party ? readField(gameSession->getRecordData(party), Fields::Parties::PartyType) : 0;
        const RecordHandle son = gameSession->getPropsIDFromType(types::Son, partyType, 0);
        const RecordHandle daughter = gameSession->getPropsIDFromType(types::Daughter, partyType, 0);
        // Adds the missing children, a daughter for even i and a son for odd i. Example: wished 3
        // and existing 1 give a daughter at i 0 and a son at i 1. The loop stops at the first
        // child that finds no free cell.
        for (uint32_t i = 0; i < uint32_t(wished - existing); ++i) {
            Point<int> cell;
            if (!getFreePosNearUnit(settler, cell)) {
                logPrintf("EIGUnitDialog::saveChanges: no free cell for a child\n");
                break;
            }
            const RecordHandle child =
                gameSession->newUnit(gameSession->getPlayerId(player), i % 2 ? son : daughter, cell, 0, 0);
            if (child)
                gameSession->setUnitsFamily(family, child);
        }
    }
    // The checkbox shows the family's dwelling after all changes; a removed settler shows it
    // unchecked.
    const RecordHandle now = recordAlive(*database, settler) ? familyOf(settler) : 0;
    setChecked(Dwelling, now && database->getParent(now, rel.dwelling2family));
}
