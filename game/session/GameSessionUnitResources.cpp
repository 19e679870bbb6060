// The amount of a resource object on the map, as command, proxy and stub:
// used-up resources lose their unit record, the rest shows its stage.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <algorithm>

namespace {

using namespace Fields::UnitClasses;
// Adjusts the amount held in the low six bits of a resource object's lastWord, in three layers.
// changeMapResourceAmount handles a resource that runs out: for the resource player it drops the
// unit record and points the object back at its properties, and it unlocks resources on the eight
// neighbouring cells. It then always calls the proxy, which only forwards to the stub. The stub
// clamps the new amount to 0..63, destroys an emptied object that is a plant or has no trade
// value, and otherwise shows how far the amount lies below capacity through an animation number.
constexpr uint32_t AmountMask = 0x3F;
// Cleared once a natural object is back at its full capacity.
constexpr uint32_t FullGrownBit = 0x80;

} // namespace

// Returns false for a missing object, for an unbound session, and when the resource is used up;
// otherwise true. The proxy's result is not used.
bool GameSession::changeMapResourceAmount(ObjectId id, int32_t delta)
{
    TraceScope scope("GameSession::changeMapResourceAmount");
    ObjectEntry* entry = mapStore.getObject(id);
    if (!entry || !bound())
        return false;
    bool result = true;
    // For example, an amount of 5 with delta -7 gives -2, which is handled like 0.
    const int32_t left = int32_t(entry->lastWord & AmountMask) + delta;
    // An overdrawn resource is used up as one taken to exactly 0.
    if (isRecordOf(entry->recordHandle, tables.Units) && left <= 0) {
        if (objectOwner(id) == ResourcePlayer) {
            const RecordHandle unit = entry->recordHandle;
            // Before the unit record is deleted, the object is pointed at the unit's properties
            // record, so it still has a type to draw from.
            entry->recordHandle = database->getParent(unit, relations.Property2Unit);
            database->deleteRecord(unit, 1);
        }
        result = false;
        if (!playerIds.empty()) {
            // The eight cells around the object, passed to unlockResourcesAt only while the
            // session has players.
            static const Point<int> around[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                 {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
            for (const Point<int>& d : around)
                unlockResourcesAt({entry->x + d.x, entry->y + d.y});
        }
    }
    proxyChangeMapResourceAmount(id, delta);
    return result;
}

bool GameSession::proxyChangeMapResourceAmount(ObjectId id, int32_t delta)
{
    TraceScope scope("GameSession::proxyChangeMapResourceAmount");
    return stubChangeMapResourceAmount(id, delta);
}

bool GameSession::stubChangeMapResourceAmount(ObjectId id, int32_t delta)
{
    TraceScope scope("GameSession::stubChangeMapResourceAmount");
    ObjectEntry* entry = mapStore.getObject(id);
    if (!entry)
        return false;
    // A destroyed object, a zero change and an unbound session all report success without changing
    // anything.
    if ((entry->flags & ObjectFlags::Destroyed) || delta == 0 || !bound())
        return true;
    const RecordHandle properties = propertiesOfObject(*entry);
    // For example, 60 + 10 stays at 63, and 2 - 5 becomes 0.
    const int32_t amount = std::clamp(int32_t(entry->lastWord & AmountMask) + delta, 0, int32_t(AmountMask));
    entry->lastWord = (entry->lastWord & ~AmountMask) | uint32_t(amount);
    const bool regrowing = isTypeNumberOf(properties, supertypes::Plants);
    // An emptied plant is destroyed even if it has a trade value; other emptied resources are
    // destroyed only when their trade value is 0.
    if (amount == 0 && (field(properties, Fields::UnitProperties::TradeValue) == 0.0 || regrowing)) {
        destroyUnit(id, 1);
        return true;
    }
    const int32_t maxAmount = field(properties, Fields::UnitProperties::StoreCapacity);
    const double now = gameClock ? gameClock->getTime() : 0.0;
    switch (field(properties, Fields::UnitProperties::UnitClass)) {
    case NaturalObject:
        // A plant at full capacity shows animation 1. Otherwise the number is capacity - amount +
        // 3, so a capacity of 8 with amount 5 shows 6.
        MapStore::activateAnimation(entry, 0, regrowing && maxAmount == amount ? 1 : maxAmount - amount + 3, now);
        if (maxAmount == amount)
            entry->lastWord &= ~FullGrownBit;
        break;
    case Animal:
        // With a capacity of 8 and amount 5, an animal shows 8 - 5 + 15 = 18.
        MapStore::activateAnimation(entry, 0, maxAmount - amount + 15, now);
        break;
    default:
        break;
    }
    notifySessionListeners(0x20000, int32_t(id));
    return true;
}
