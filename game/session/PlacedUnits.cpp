/*
 * Completes a unit placed by hand, reading its class from its properties. A settler gets a random
 * facing and a family through createFamily. A building gets a worker through addWorker, whose
 * family settles around the best dwelling. createFamily puts each member on a free cell near a
 * point and ties it to the head by marriage or the head's family. clearWallsForPlacement only
 * removes wall cells.
 */
#include "game/session/PlacedUnits.h"

#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"
#include "game/roads/RoadRules.h"
#include "game/session/RecordFields.h"

namespace {

// Only how many of these bits are set counts, since members are made in the order spouse, son,
// daughter: 0x10 alone still makes a spouse.
constexpr uint32_t FamilyOptionBits[3] = {0x04, 0x08, 0x10};
// Added to every member's ForbiddenMask for the free-cell search.
constexpr uint32_t PersonCellBit = 0x0002;
constexpr int32_t FamilySearchLimit = 128;

void faceRandomWay(GameSession& session, RecordHandle unit)
{
    // A random way 0 to 7 is written into the record, then setOrientation applies it.
    writeField(session.database->getRecordData(unit), Fields::Units::Orientation, uint8_t(crtRand() & 7));
    session.setOrientation(unit);
}

void addWorker(GameSession& session, RecordHandle building, RecordHandle unitType, const Point<int>& cell,
               RecordHandle player, int32_t options)
{
    DataBase* db = session.database;
    // The worker is of the building type's first _employer2employee child; with none there is no
    // worker.
    const RecordHandle workerType = unitType ? db->firstChild(unitType, session.relations._employer2employee) : 0;
    if (!workerType)
        return;
    const RecordHandle dwelling = session.getBestDwelling(cell, player, workerType);
    Point<int> at = cell;
    // With a dwelling the family is placed around its cell, otherwise around the building's.
    if (dwelling)
        session.getUnitsPosition(at, dwelling);
    const uint16_t workerNumber = readField(session.getRecordData(workerType), Fields::UnitTypes::Type);
    const RecordHandle worker = createFamily(&session, player, options & FamilyOptionMask, &at, workerNumber, 0);
    if (!worker)
        return;
    session.setUnitsEmployer(worker, building, true);
    if (dwelling)
        session.setUnitsDwelling(worker, dwelling, true);
}

} // namespace

void clearWallsForPlacement(GameSession& session, RecordHandle unitType, const Point<int>& cell,
                            RecordHandle player)
{
    if (session.isTypeOfType(unitType, types::NorthSouthGate)) {
        session.removeWallAt(cell, player);
        // A north-south gate also frees the cell above it, and an east-west gate the cell to its
        // left.
        session.removeWallAt({cell.x, cell.y - 1}, player);
    } else if (session.isTypeOfType(unitType, types::EastWestGate)) {
        session.removeWallAt(cell, player);
        session.removeWallAt({cell.x - 1, cell.y}, player);
    } else if (session.isTypeOfType(unitType, types::RampartJunction)) {
        session.removeWallAt(cell, player);
    }
}

RecordHandle createFamily(GameSession* session, RecordHandle player, int32_t options, const Point<int>* near,
                          uint16_t headType, RecordHandle head)
{
    TraceScope scope("createFamily");
    if (!session || !player || !session->database || !near)
        return 0;
    const uint16_t types[4] = {headType, types::Spouse, types::Son, types::Daughter};
    // Example: options 0x0C give 3 members, head, spouse and son.
    int members = 1;
    for (uint32_t bit : FamilyOptionBits)
        if (uint32_t(options) & bit)
            ++members;
    const RecordHandle party = session->getPlayersParty(player);
    const uint32_t partyId = readField(session->getRecordData(party), Fields::Parties::PartyType);
    RecordHandle result = head;
    DataBase* db = session->database;
    for (int m = 0; m < members; ++m) {
        // Head type 0 skips making a head, and the result stays the head passed in.
        if (types[m] == 0)
            continue;
        const RecordHandle props = session->getPropsIDFromType(types[m], partyId, 0);
        if (!props)
            continue;
        const uint32_t mask =
            readField(session->getRecordData(props), Fields::UnitProperties::ForbiddenMask) | PersonCellBit;
        Point<int> at{0, 0};
        // A member whose type has no properties in the player's party, or that finds no free cell
        // within the search limit, is skipped; the next member is still tried.
        if (!session->getFreePosition(at, *near, Point<int>{1, 1}, mask, FamilySearchLimit))
            continue;
        const RecordHandle unit = session->newUnit(session->getPlayerId(player), props, at, 0, 0);
        // A member the session did not make gets no orientation, marriage or family.
        if (!unit)
            continue;
        faceRandomWay(*session, unit);
        if (m == 0) {
            result = unit;
        } else if (m == 1) {
            if (result)
                session->marry(result, unit);
        } else {
            // A child is first taken out of any family, then linked into the head's family;
            // without a head or a head's family it ends up in none.
            db->unlink(session->relations.family2unit, unit, true);
            const RecordHandle family = result ? db->getParent(result, session->relations.family2unit) : 0;
            if (family)
                db->link(session->relations.family2unit, family, unit);
        }
    }
    return result;
}

void completePlacedUnit(GameSession& session, RecordHandle unit, const Point<int>& cell, RecordHandle player,
                        int32_t options, bool withWorker)
{
    DataBase* db = session.database;
    if (!db || !unit)
        return;
    const RecordHandle own = db->getParent(unit, session.relations.Property2Unit);
    const RecordHandle unitType = db->getParent(own, session.relations.unitType2property);
    const uint8_t cls = readField(session.getRecordData(own), Fields::UnitProperties::UnitClass);
    if (cls == Fields::UnitClasses::Person) {
        if (session.isTypeOfType(unitType, supertypes::Knights) || session.isTypeOfType(unitType, types::King) ||
            session.isTypeOfType(unitType, types::Guard))
            return;
        faceRandomWay(session, unit);
        // The placed unit itself is the head.
        createFamily(&session, player, options & FamilyOptionMask, &cell, 0, unit);
        return;
    }
    // Other classes, and buildings without withWorker, get nothing more.
    if (cls == Fields::UnitClasses::Building && withWorker)
        addWorker(session, unit, unitType, cell, player, options);
}
