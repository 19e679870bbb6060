// Holdings of units and the stock of a player's stores.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <algorithm>
#include <list>
#include <vector>

namespace {

constexpr int32_t BuildingSiteStatus = 8;
constexpr uint8_t BuildingClass = 2;
constexpr uint32_t StoreAddedEvent = 0x80;
constexpr uint32_t BuildingAddedEvent = 0x100;
constexpr uint32_t UnitHoldingEvent = 0x400;
// Amounts are stored in 16 bits, so 65535 is the highest value a holding can reach.
constexpr int64_t MaxAmount = 0xFFFF;

void sendListenerEvent(uint32_t mask, ObjectId id)
{
    // Headless there is no root view, and nobody hears it.
    notifySessionListeners(mask, int32_t(id));
}

} // namespace

RecordHandle GameSession::findHolding(RecordHandle unit, RecordHandle resource) const
{
    if (!database || !unit || !resource)
        return 0;
    // The result is the unit's first storage record that belongs to this resource, or 0.
    for (RecordHandle holding : database->children(unit, relations.unit2storage))
        if (database->getParent(holding, relations.property2storage) == resource)
            return holding;
    return 0;
}

int GameSession::getResourceAmount(RecordHandle unit, RecordHandle resource)
{
    TraceScope scope("GameSession::getResourceAmount");
    const RecordHandle holding = findHolding(unit, resource);
    return holding ? int(field(holding, Fields::Storages::Amount)) : 0;
}

int GameSession::getResourceAmountPickUp(RecordHandle unit, RecordHandle resource)
{
    TraceScope scope("GameSession::getResourceAmountPickUp");
    const RecordHandle holding = findHolding(unit, resource);
    // The result can be negative when more is reserved than is held.
    return holding ? int(field(holding, Fields::Storages::Amount)) - int(field(holding, Fields::Storages::Reserved))
                   : 0;
}

int GameSession::getTotalResourceAmount(RecordHandle unit)
{
    TraceScope scope("GameSession::getTotalResourceAmount");
    int total = 0;
    if (!database || !unit)
        return total;
    for (RecordHandle holding : database->children(unit, relations.unit2storage))
        total += field(holding, Fields::Storages::Amount);
    return total;
}

std::vector<RecordHandle> GameSession::getStores(RecordHandle player, int& capacity) const
{
    capacity = 0;
    std::vector<RecordHandle> stores;
    std::list<uint32_t> storeRecords;
    // Capacity is reset even when the player or store records are missing.
    if (!database || !player || !getPropsFromTypeForPlayer(storeRecords, supertypes::StoreType, player))
        return stores;
    // A record the list holds twice counts its stores twice.
    for (RecordHandle record : storeRecords) {
        const int recordCapacity = field(record, Fields::UnitProperties::StoreCapacity);
        for (RecordHandle unit : database->children(record, relations.Property2Unit)) {
            // Building sites and stores of other players add neither capacity nor a store. Two
            // finished stores whose record capacity is 100 give a capacity of 200.
            if (database->getParent(unit, relations.Player2Unit) != player
                || isUnitOnLivingStatus(unit, BuildingSiteStatus))
                continue;
            capacity += recordCapacity;
            stores.push_back(unit);
        }
    }
    return stores;
}

int GameSession::getResourceAmountInStores(RecordHandle player, RecordHandle resource, int& capacity)
{
    TraceScope scope("GameSession::getResourceAmountInStores");
    int total = 0;
    for (RecordHandle store : getStores(player, capacity))
        if (const RecordHandle holding = findHolding(store, resource))
            total += field(holding, Fields::Storages::Amount);
    return total;
}

void GameSession::getResourceAmountInStores(RecordHandle player, int amounts[ResourceTypeCount], int& capacity)
{
    TraceScope scope("GameSession::getResourceAmountInStores");
    std::fill(amounts, amounts + ResourceTypeCount, 0);
    for (RecordHandle store : getStores(player, capacity)) {
        for (RecordHandle holding : database->children(store, relations.unit2storage)) {
            const int type = int(typeOfProperties(database->getParent(holding, relations.property2storage)));
            // Holdings whose type is outside the resource range are left out of the array.
            if (type >= FirstResourceType && type < FirstResourceType + ResourceTypeCount)
                amounts[type - FirstResourceType] += field(holding, Fields::Storages::Amount);
        }
    }
}

int GameSession::getResourceAmountPickUpInStores(RecordHandle player, RecordHandle resource, int& capacity)
{
    TraceScope scope("GameSession::getResourceAmountPickUpInStores");
    int total = 0;
    for (RecordHandle store : getStores(player, capacity))
        if (const RecordHandle holding = findHolding(store, resource))
            total += int(field(holding, Fields::Storages::Amount)) - int(field(holding, Fields::Storages::Reserved));
    return total;
}

bool GameSession::isUnitOfStoreType(RecordHandle unit) const
{
    return isTypeOfType(findUnitType(typeOfProperties(database->getParent(unit, relations.Property2Unit))), supertypes::StoreType);
}

namespace {

// Stores and other buildings announce the two directions the other way round.
uint32_t holdingEvent(uint8_t unitClass, bool store, bool added)
{
    // Non-buildings always send UnitHoldingEvent. A store sends StoreAddedEvent when adding and
    // BuildingAddedEvent when removing. Any other building sends the opposite events.
    if (unitClass != BuildingClass)
        return UnitHoldingEvent;
    return store == added ? StoreAddedEvent : BuildingAddedEvent;
}

} // namespace

RecordHandle GameSession::addResourceToUnit(RecordHandle unit, RecordHandle resource, int amount)
{
    TraceScope scope("GameSession::addResourceToUnit");
    if (!database || !unit || !resource)
        return 0;
    RecordHandle holding = findHolding(unit, resource);
    // The first addition of a resource creates its storage record and links it to the unit and the
    // resource.
    if (!holding) {
        holding = database->newRecord(tables.Storages);
        database->link(relations.unit2storage, unit, holding);
        database->link(relations.property2storage, resource, holding);
    }
    // Holdings are 16 bits wide: they stop at the top instead of wrapping.
    const int64_t sum = int64_t(field(holding, Fields::Storages::Amount)) + amount;
    // For example, 65530 + 10 stays at 65535. A holding of 5 given -10 stays at 0 and is not
    // deleted.
    setField(holding, Fields::Storages::Amount, uint16_t(std::clamp<int64_t>(sum, 0, MaxAmount)));
    const uint8_t unitClass = field(database->getParent(unit, relations.Property2Unit), Fields::UnitProperties::UnitClass);
    sendListenerEvent(holdingEvent(unitClass, isUnitOfStoreType(unit), true), getUnitsObjectId(unit));
    return holding;
}

void GameSession::removeResourceFromUnit(RecordHandle unit, RecordHandle resource, int amount)
{
    TraceScope scope("GameSession::removeResourceFromUnit");
    if (!database || !unit || !resource)
        return;
    // Whether the unit is a store is read before the holding might be deleted.
    const bool store = isUnitOfStoreType(unit);
    const RecordHandle holding = findHolding(unit, resource);
    if (!holding)
        return;
    // Taking at least what is held empties the holding rather than wrapping.
    const int64_t rest = int64_t(field(holding, Fields::Storages::Amount)) - amount;
    // For example, taking 10 from 7 deletes the holding.
    if (rest <= 0)
        database->deleteRecord(holding, 1);
    else
        setField(holding, Fields::Storages::Amount, uint16_t(std::min<int64_t>(rest, MaxAmount)));
    const uint8_t unitClass = field(database->getParent(unit, relations.Property2Unit), Fields::UnitProperties::UnitClass);
    sendListenerEvent(holdingEvent(unitClass, store, false), getUnitsObjectId(unit));
}

int GameSession::removeResourceFromPlayer(RecordHandle player, RecordHandle resource, int amount)
{
    TraceScope scope("GameSession::removeResourceFromPlayer");
    // Without a database, a player or a party, the whole amount is returned.
    if (!database || !player || !getPlayersParty(player))
        return amount;
    std::list<uint32_t> stores;
    getUnitsOfPlayerAndUnitType(stores, player, supertypes::StoreType);
    int64_t rest = amount;
    for (auto store = stores.begin(); store != stores.end() && rest > 0; ++store) {
        // Stores are used in list order. Taking 10 from stores holding 4 and 8 takes 4, then 6.
        const int taken = int(std::min<int64_t>(rest, getResourceAmount(*store, resource)));
        if (taken > 0) {
            removeResourceFromUnit(*store, resource, taken);
            rest -= taken;
        }
    }
    // After the walk the result is 0, however much was actually found.
    return 0;
}

bool GameSession::interactUnit(RecordHandle target)
{
    TraceScope scope("GameSession::interactUnit");
    // Copied: stopping a unit must not change the set being walked.
    const std::vector<ObjectId> selected(selection.begin(), selection.end());
    for (ObjectId id : selected) {
        const uint32_t owner = objectOwner(id);
        // Only persons owned by map players 4 to 11 are stopped and sent toward the target.
        const RecordHandle unit = owner >= 4 && owner <= 11 ? unitOfObject(id) : 0;
        if (!unit
            || field(database->getParent(unit, relations.Property2Unit), Fields::UnitProperties::UnitClass) != Fields::UnitClasses::Person)
            continue;
        stopUnit(unit, false);
        moveUnitTo(unit, target, 0.0, 0);
    }
    return true;
}

bool GameSession::interactMap(Point<int> /*position*/, const std::set<ObjectId>& /*objects*/)
{
    // Clicks on the map are accepted and do nothing.
    return true;
}

void GameSession::removeUnitOccupation(RecordHandle unit)
{
    TraceScope scope("GameSession::removeUnitOccupation");
    if (!database || !unit)
        return;
    const RecordHandle occupation = database->getParent(unit, relations.unitOcc2unit);
    if (!occupation)
        return;
    const RecordHandle assignment = database->firstChild(occupation, relations.unitOcc2Ass);
    // The first assignment of the occupation is deleted if it has one. Otherwise the occupation
    // record itself is deleted.
    database->deleteRecord(assignment ? assignment : occupation, 1);
}
