// Coasts and seas, the ship counts per isle, player and transport category,
// and the transport categories and class of units.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <algorithm>

namespace {
constexpr uint32_t FirstCategoryBit = 0x8000;
constexpr int32_t CategoryCount = 3;
// Players 4 to 12 each own CategoryCount counters on every isle, 27 in all; the pair table of a
// player is indexed by the player minus 4.
constexpr PlayerId FirstShipPlayer = 4;
constexpr PlayerId LastShipPlayer = 12;
constexpr uint8_t ClassKnown = 1;

bool validCategory(int32_t category)
{
    return category >= 0 && category < CategoryCount;
}
} // namespace

// True when the footprint has at least one cell of `isle` and one of `sea`. The footprint reaches
// size.x cells left and size.y cells up from position. An id equal to both counts only as isle, so
// isle == sea gives false. Example: position (5,5) and size (2,3) check rows 3 to 5 and columns 4
// and 5.
bool GameSession::isPositionOnCoast(const Point<int>& position, const Point<int>& size, uint32_t sea,
                                    uint32_t isle) const
{
    bool isleFound = false;
    bool seaFound = false;
    // Only the part of the footprint inside the map can hold either.
    const int64_t top = std::max<int64_t>(int64_t(position.y) - size.y + 1, 0);
    const int64_t left = std::max<int64_t>(int64_t(position.x) - size.x + 1, 0);
    // Starting at min(position, edge - 1) keeps a position past the right or bottom edge inside
    // the map; a negative position leaves the loops empty and answers false.
    for (int64_t y = std::min<int64_t>(position.y, int64_t(mapStore.getHeight()) - 1); y >= top; --y) {
        for (int64_t x = std::min<int64_t>(position.x, int64_t(mapStore.getWidth()) - 1); x >= left; --x) {
            const Point<int> cell {int(x), int(y)};
            const uint32_t id = getIsleId(cell);
            if (id == isle)
                isleFound = true;
            else if (id == sea)
                seaFound = true;
        }
    }
    return isleFound && seaFound;
}

// Fills ids through the isle of the position's cell and answers what collectNeighbourIds counts.
// Answers 0 outside the map or where the cell's id names no isle.
int GameSession::getNeighbourSeas(std::list<int32_t>& ids, const Point<int>& position, bool all) const
{
    if (!mapStore.isInside(position))
        return 0;
    const Isle* isle = isleGraph.getIsle(getIsleId(position));
    return isle ? isle->collectNeighbourIds(ids, all) : 0;
}

// Each isle keeps one int16 per player and category at (player - 4) * 3 + category, so player 6
// with category 2 is slot 8. Answers null off the map, for a player outside 4..12, for a category
// outside 0..2 or for a cell without isle; the callers then do nothing.
int16_t* GameSession::shipCounter(const Point<int>& position, PlayerId player, int32_t category) const
{
    if (!mapStore.isInside(position) || player < FirstShipPlayer || player > LastShipPlayer
        || !validCategory(category))
        return nullptr;
    Isle* isle = isleGraph.getIsle(getIsleId(position));
    return isle ? &isle->shipCounters[(player - FirstShipPlayer) * CategoryCount + category] : nullptr;
}

void GameSession::increaseShipCount(const Point<int>& position, PlayerId player, int32_t category)
{
    // The player's pair table is cleared when a counter goes from 0 to 1 here and when it falls
    // back to 0 below, that is whenever an isle gains its first or loses its last ship of that
    // category and player.
    if (int16_t* counter = shipCounter(position, player, category)) {
        if (*counter == 0)
            isleGraph.clearPairTable(player - FirstShipPlayer);
        ++*counter;
    }
}

void GameSession::decreaseShipCount(const Point<int>& position, PlayerId player, int32_t category)
{
    if (int16_t* counter = shipCounter(position, player, category)) {
        if (--*counter == 0)
            isleGraph.clearPairTable(player - FirstShipPlayer);
    }
}

// For a record that is not a unit, answers false and leaves both outputs untouched. Otherwise
// gives the unit's map cell ((0,0) without object) and the player id of its Player2Unit parent.
bool GameSession::shipPlaceOf(RecordHandle unit, Point<int>& position, PlayerId& player) const
{
    if (!isRecordOf(unit, tables.Units))
        return false;
    getUnitsPosition(position, unit);
    player = getPlayerId(database->getParent(unit, relations.Player2Unit));
    return true;
}

void GameSession::increaseShipCount(RecordHandle unit, int32_t category)
{
    Point<int> position;
    PlayerId player;
    if (shipPlaceOf(unit, position, player))
        increaseShipCount(position, player, category);
}

void GameSession::decreaseShipCount(RecordHandle unit, int32_t category)
{
    Point<int> position;
    PlayerId player;
    if (shipPlaceOf(unit, position, player))
        decreaseShipCount(position, player, category);
}

bool GameSession::getTransportCategory(const void* unitData, int32_t category) const
{
    // Category c is bit 0x8000 << c of UnitFlags, so 0x8000, 0x10000 and 0x20000. Null data or a
    // category outside 0..2 reads as not set.
    return unitData && validCategory(category)
        && (readField(unitData, Fields::Economy::UnitFlags) & (FirstCategoryBit << category));
}

bool GameSession::getTransportCategory(RecordHandle unit, int32_t category) const
{
    return isRecordOf(unit, tables.Units) && getTransportCategory(getRecordData(unit), category);
}

void GameSession::setTransportCategory(RecordHandle unit, int32_t category)
{
    TraceScope scope("GameSession::setTransportCategory");
    // Returning when the bit is already set counts each flag once, so a counter matches the
    // flagged units at its isle. The flag is written before the count changes.
    if (!isRecordOf(unit, tables.Units) || !validCategory(category) || getTransportCategory(unit, category))
        return;
    setField(unit, Fields::Economy::UnitFlags,
             field(unit, Fields::Economy::UnitFlags) | (FirstCategoryBit << category));
    increaseShipCount(unit, category);
}

void GameSession::resetTransportCategory(RecordHandle unit, int32_t category)
{
    TraceScope scope("GameSession::resetTransportCategory");
    // Only a set bit is cleared and uncounted, mirroring setTransportCategory.
    if (!isRecordOf(unit, tables.Units) || !validCategory(category) || !getTransportCategory(unit, category))
        return;
    setField(unit, Fields::Economy::UnitFlags,
             field(unit, Fields::Economy::UnitFlags) & ~(FirstCategoryBit << category));
    decreaseShipCount(unit, category);
}

// Counts the unit at the given cell and player in each category its flags hold, without touching
// the flags. removeFreighter takes it back out only when called with the same position and player,
// so both reach the same isle's counters.
void GameSession::addFreighter(const void* unitData, const Point<int>& position, PlayerId player)
{
    for (int32_t category = 0; category < CategoryCount; ++category)
        if (getTransportCategory(unitData, category))
            increaseShipCount(position, player, category);
}

void GameSession::removeFreighter(const void* unitData, const Point<int>& position, PlayerId player)
{
    for (int32_t category = 0; category < CategoryCount; ++category)
        if (getTransportCategory(unitData, category))
            decreaseShipCount(position, player, category);
}

// Position and player come from the unit record; a record that is not a unit does nothing.
void GameSession::addFreighter(RecordHandle unit)
{
    Point<int> position;
    PlayerId player;
    if (shipPlaceOf(unit, position, player))
        addFreighter(getRecordData(unit), position, player);
}

void GameSession::removeFreighter(RecordHandle unit)
{
    Point<int> position;
    PlayerId player;
    if (shipPlaceOf(unit, position, player))
        removeFreighter(getRecordData(unit), position, player);
}

// Answers 0 for knights, 2 for ships and 1 for every other type and for a unit without properties
// record; the knight test comes first.
uint32_t GameSession::getUnitsTransportCategory(RecordHandle unit)
{
    TraceScope scope("GameSession::getUnitsTransportCategory");
    const RecordHandle properties = propertiesOfUnit(unit);
    // Without properties there is no cache to keep the answer in.
    if (!properties)
        return 1;
    // Example: a ship with cache byte 0 stores 0 | 1 | (2 << 1) = 5, and the next call answers (5
    // >> 1) & 3 = 2 without the type lookup. Bits above bit 2 of the byte are kept.
    const uint8_t cache = field(properties, Fields::UnitProperties::TransportClass);
    if (cache & ClassKnown)
        return (cache >> 1) & 3;
    const RecordHandle type = findUnitType(typeOfProperties(properties));
    const uint32_t transportClass = isTypeOfType(type, supertypes::Knights) ? 0 : isTypeOfType(type, supertypes::Ships) ? 2 : 1;
    setField(properties, Fields::UnitProperties::TransportClass,
             uint8_t((cache & ~0x07) | ClassKnown | (transportClass << 1)));
    return transportClass;
}
