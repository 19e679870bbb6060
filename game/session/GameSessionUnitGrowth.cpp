// A resource that grows a new one of its ware's kind on a cell beside it, as
// command, proxy and stub; the grown resource is then confirmed.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"

#include <algorithm>

namespace {

constexpr uint32_t MinePositionBits = 0x0FF00000;
constexpr uint32_t NewResourceFlags = 2;

} // namespace

// A grown natural object has no unit record: newUnit answers its properties
// record, whose data holds no object id, so the object is found on its cell.
ObjectId GameSession::grownObject(RecordHandle made, const Point<int>& cell, ObjectId parent) const
{
    if (!made)
        return 0;
    if (isRecordOf(made, tables.Units))
        return getUnitsObjectId(made);
    // Several objects may share the cell. The parent is skipped, so a resource growing its own
    // kind is not answered with itself, and of the matches the highest id is kept.
    ObjectId found = 0;
    for (uint32_t link = mapStore.getCellValue(cell); link < MapStore::ListEnd; link = mapStore.getLink(link).next) {
        const ObjectId other = mapStore.getLink(link).objectId;
        const ObjectEntry* entry = mapStore.getObject(other);
        if (other != parent && objectOwner(other) == ResourcePlayer && entry && entry->recordHandle == made)
            found = std::max(found, other);
    }
    // Zero when no resource object on the cell carries the made record, or when newUnit made
    // nothing.
    return found;
}

int32_t GameSession::newResource(ObjectId id, Point<int> cell)
{
    TraceScope scope("GameSession::newResource");
    // The command passes straight through the proxy to the stub, which does the work.
    return proxyNewResource(id, cell);
}

int32_t GameSession::proxyNewResource(ObjectId id, Point<int> cell)
{
    TraceScope scope("GameSession::proxyNewResource");
    return stubNewResource(id, cell);
}

// Answers 0 only when the parent object is gone. Every other outcome answers 1, whether a resource
// grew or not.
int32_t GameSession::stubNewResource(ObjectId id, Point<int> cell)
{
    TraceScope scope("GameSession::stubNewResource");
    const ObjectEntry* entry = mapStore.getObject(id);
    if (!entry)
        return 0;
    if ((entry->flags & ObjectFlags::Destroyed) || !bound() || !isPlayerActive(ResourcePlayer))
        return 1;
    const RecordHandle properties = propertiesOfObject(*entry);
    // The kinds that can grow are found by going from the properties to their ware, as the parent
    // through property2harvester, and then to the ware's provide children. Any missing link stops
    // here with 1.
    const RecordHandle ware = properties ? database->getParent(properties, relations.property2harvester) : 0;
    const RecordHandle first = ware ? database->firstChild(ware, relations.provide) : 0;
    if (!first)
        return 1;
    // Bit 2 is cleared from the first kind's forbidden mask and the mine position bits are added.
    // The target cell is refused if its flag word shares any bit with this mask.
    const uint32_t mask =
        (uint32_t(field(first, Fields::UnitProperties::ForbiddenMask)) & ~2u) | MinePositionBits;
    if (!mapStore.isInside(cell) || (mapStore.getCellFlagWord(cell) & mask))
        return 1;
    // The one-cell site is cleared before the new object is made, and the parent is excluded from
    // what gets destroyed or moved.
    escapeFromBuildingSite(cell, {1, 1}, id, 0);
    // The kinds are counted so that one can be drawn at random. Since first is one of them,
    // providers is at least 1 here.
    uint32_t providers = 0;
    for ([[maybe_unused]] RecordHandle r : database->children(ware, relations.provide))
        ++providers;
    RecordHandle chosen = first;
    // For example, with three kinds and a draw of 7, n starts at 1, so the second kind is chosen.
    // If the chain is shorter than the count, it stops at 0 and nothing grows.
    for (uint32_t n = uint32_t(crtRand()) % providers; n > 0 && chosen; --n)
        chosen = database->nextChild(chosen, relations.provide);
    if (!chosen)
        return 1;
    const RecordHandle made = newUnit(ResourcePlayer, chosen, cell, NewResourceFlags, 0);
    // conformNewResource is still called, with 0, when no grown object is found on the cell.
    conformNewResource(id, grownObject(made, cell, id));
    return 1;
}

void GameSession::conformNewResource(ObjectId oldId, ObjectId newId)
{
    TraceScope scope("GameSession::conformNewResource");
    proxyConformNewResource(oldId, newId);
}

int32_t GameSession::proxyConformNewResource(ObjectId oldId, ObjectId newId)
{
    TraceScope scope("GameSession::proxyConformNewResource");
    // The stub's answer is dropped, and the proxy answers 1 in every case.
    stubConformNewResource(oldId, newId);
    return 1;
}
