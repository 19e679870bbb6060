// The selection of map objects, its markers, and the ten slots of object ids.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

namespace {
// Flag bit set and cleared together with membership in the selection set.
constexpr uint32_t Selected = 0x10;
// The marker lives in the top byte of the flags; setMarker keeps only the marker's low 8 bits.
constexpr uint32_t MarkerShift = 24;
constexpr uint32_t MarkerMask = 0xFF000000;
// A marker that addSelection leaves in place.
constexpr uint32_t KeptMarker = 3;
// Base of the marker another player's unit gets on deselection; the player colour is added.
constexpr uint32_t OtherPlayerMarker = 4;
// Markers from 14 to 22 count as selection markers; removeSelection only changes markers in that
// span.
constexpr uint32_t SelectedMarker = 14;
constexpr uint32_t LastSelectedMarker = 22;
constexpr uint8_t PersonClass = 1;
// Slots are numbered 1 to 10 and stored at index slot - 1.
constexpr int SlotCount = 10;

uint32_t markerOf(const ObjectEntry& entry)
{
    return entry.flags >> MarkerShift;
}

void setMarker(ObjectEntry& entry, uint32_t marker)
{
    entry.flags = (entry.flags & ~MarkerMask) | (marker << MarkerShift);
}

bool validSlot(int32_t slot)
{
    return slot >= 1 && slot <= SlotCount;
}

// The owner's record when the object is a named unit of a player 4 to 11; else 0.
RecordHandle markableOwner(const GameSession& session, ObjectId id, RecordHandle properties)
{
    const uint32_t owner = objectOwner(id);
    if (owner < 4 || owner > 11 || !properties)
        return 0;
    const RecordHandle player = session.getPlayer(PlayerId(owner));
    const uint8_t unitClass = readField(session.getRecordData(properties), Fields::UnitProperties::UnitClass);
    return unitClass == PersonClass ? player : 0;
}
} // namespace

// Missing or destroyed objects are ignored. A markable unit gets marker colour + 14 unless its
// marker is KeptMarker; other objects are selected with no marker change.
void GameSession::addSelection(ObjectId id)
{
    TraceScope scope("GameSession::addSelection");
    ObjectEntry* entry = mapStore.getObject(id);
    if (!entry || (entry->flags & ObjectFlags::Destroyed))
        return;
    entry->flags |= Selected;
    selection.insert(id);
    // Properties are read only for entries whose record is in the Units table; others pass 0,
    // which markableOwner turns down.
    const RecordHandle properties =
        isRecordOf(entry->recordHandle, tables.Units) ? propertiesOfObject(*entry) : 0;
    const RecordHandle owner = markableOwner(*this, id, properties);
    if (owner && markerOf(*entry) != KeptMarker)
        setMarker(*entry, field(owner, Fields::Players::Colour) + SelectedMarker);
}

void GameSession::removeSelection(ObjectId id)
{
    TraceScope scope("GameSession::removeSelection");
    if (ObjectEntry* entry = mapStore.getObject(id)) {
        entry->flags &= ~Selected;
        const uint32_t marker = markerOf(*entry);
        // Markers outside 14 to 22, such as KeptMarker, stay as they are. Within that span the
        // local player's units lose the marker, and other markable units get colour + 4.
        if (marker >= SelectedMarker && marker <= LastSelectedMarker) {
            const RecordHandle properties =
                isRecordOf(entry->recordHandle, tables.Units) ? propertiesOfObject(*entry) : 0;
            if (objectOwner(id) == myPlayerId)
                setMarker(*entry, 0);
            else if (const RecordHandle owner = markableOwner(*this, id, properties))
                setMarker(*entry, field(owner, Fields::Players::Colour) + OtherPlayerMarker);
        }
    }
    // The id leaves the selection even when its object is gone from the map store.
    selection.erase(id);
}

void GameSession::clearSelection()
{
    TraceScope scope("GameSession::clearSelection");
    // removeSelection erases from selection, so the loop walks a copy; walking the set itself
    // would use erased iterators.
    const std::set<ObjectId> selected = selection;
    for (ObjectId id : selected)
        removeSelection(id);
    selection.clear();
}

// Removes every selected id from all ten slots, so after addToSlot each selected id is in one slot
// only.
void GameSession::cleanupSlots()
{
    for (ObjectId id : selection)
        for (std::set<ObjectId>& slot : slots)
            slot.erase(id);
}

void GameSession::addToSlot(int32_t slot)
{
    if (!validSlot(slot))
        return;
    cleanupSlots();
    // Members already in the slot that are not selected stay, so the slot becomes its old members
    // plus the selection.
    slots[slot - 1].insert(selection.begin(), selection.end());
}

void GameSession::clearSlot(int32_t slot)
{
    if (validSlot(slot))
        slots[slot - 1].clear();
}

// Adds the slot's ids to the current selection without clearing it. Unlike addSelection, it
// neither checks the Destroyed flag nor sets a marker.
void GameSession::addFromSlot(int32_t slot)
{
    TraceScope scope("GameSession::addFromSlot");
    if (!validSlot(slot))
        return;
    std::set<ObjectId>& ids = slots[slot - 1];
    for (auto it = ids.begin(); it != ids.end();) {
        ObjectEntry* entry = mapStore.getObject(*it);
        // A unit destroyed since it was put into the slot leaves it.
        if (!entry) {
            it = ids.erase(it);
            continue;
        }
        entry->flags |= Selected;
        selection.insert(*it);
        ++it;
    }
}
