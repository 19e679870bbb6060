// Unit and player events, the score and its synchronisation, mine caverns
// and mine sites.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/session/ComputeScore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// This mask is sent to session listeners for every unit event; playerEvent sends it too, with
// object id 0.
constexpr uint32_t UnitEventMask = 0x100000;
// Only player ids 4 to 11 have score slots, 8 in all, indexed by id minus 4; for example, id 7
// uses slot 3.
constexpr PlayerId FirstScoredPlayer = 4;
constexpr PlayerId LastScoredPlayer = 11;
constexpr size_t ScoredPlayerCount = LastScoredPlayer - FirstScoredPlayer + 1;

// Kept for the whole run; every new game sets them to 0.
std::array<std::array<uint16_t, 8>, ScoredPlayerCount> syncedCounters{};
std::array<int32_t, ScoredPlayerCount> syncedScores{};

bool isScoredPlayer(PlayerId id)
{
    return id >= FirstScoredPlayer && id <= LastScoredPlayer;
}

// The counters are 16-bit fields of the Players record, two bytes apart from a block offset; index
// 3 of a block at offset B reads bytes B+6 and B+7.
RecordField<uint16_t> scoreCounter(uint32_t blockOffset, int index)
{
    return recordField<uint16_t>("Players", "", blockOffset + 2 * uint32_t(index));
}

void sendUnitEvent(ObjectId id)
{
    notifySessionListeners(UnitEventMask, int32_t(id));
}

} // namespace

// The look-up seeks the low byte of the id in the Events_Id index, then walks the index while the
// id still matches. It returns the first record whose level equals the given level. It returns 0
// when the table descriptor is missing, its dataSize is below 2, or no level matches.
RecordHandle GameSession::findEventRecord(uint32_t eventId, int level) const
{
    const uint8_t id = uint8_t(eventId);
    const TABLE_DESC* table = database->getTableDesc(tables.Events);
    if (!table || table->dataSize < 2)
        return 0;
    // The look-up reads the key's first byte only.
    const uint8_t key[1] = {id};
    // Only the records of the asked id count; another id's record would
    // bring that event's changes.
    for (RecordHandle event = database->findByU8Key(indexes.Events_Id, key);
         event && field(event, Fields::Events::Id) == id; event = database->nextInIndex(indexes.Events_Id, event))
        if (field(event, Fields::Events::Level) == level)
            return event;
    return 0;
}

// Each call leaves a DailyEvents record stamped with the game clock time, or 0 without a clock,
// and linked to its owner. Only a found event is linked as the record's source.
void GameSession::recordDailyEvent(RecordHandle event, uint32_t ownerRelation, RecordHandle owner)
{
    const RecordHandle daily = database->newRecord(tables.DailyEvents);
    setField(daily, Fields::DailyEvents::Time, gameClock ? gameClock->getTime() : 0.0);
    if (event)
        database->link(relations.event2dailyEvent, event, daily);
    database->link(ownerRelation, owner, daily);
}

void GameSession::unitEvent(uint32_t eventId, RecordHandle unit)
{
    TraceScope scope("GameSession::unitEvent");
    if (!database || !unit)
        return;
    // The unit type is reached through the unit's properties record; units that are not civilians
    // take no events at all.
    const RecordHandle type = findUnitType(typeOfProperties(database->getParent(unit, relations.Property2Unit)));
    if (!type || !isTypeOfType(type, supertypes::Civilians))
        return;
    const uint8_t id = uint8_t(eventId);
    // These exclusions return before the daily record and the notification, so nothing is logged
    // for them.
    if ((id == 10 && isTypeOfType(type, types::Baker)) || (id == 11 && isTypeOfType(type, supertypes::WithoutEventEleven)))
        return;
    // The event variant is chosen by the tech level of the player who owns the unit.
    const RecordHandle event = findEventRecord(id, getTechlevel(database->getParent(unit, relations.Player2Unit)));
    if (event) {
        uint32_t flags = field(unit, Fields::Economy::UnitFlags);
        // A mood change of 0 counts as pleasing. The two flags are kept exclusive, since setting
        // one clears the other.
        if (field(event, Fields::Events::MoodChange) >= 0)
            flags = (flags | Fields::UnitFlagBits::Pleased) & ~Fields::UnitFlagBits::Displeased;
        else
            flags = (flags & ~Fields::UnitFlagBits::Pleased) | Fields::UnitFlagBits::Displeased;
        setField(unit, Fields::Economy::UnitFlags, flags);
        // A health change of 0 leaves health untouched.
        if (const int8_t health = field(event, Fields::Events::HealthChange))
            changeUnitsHealth(unit, health);
    }
    // The daily record and the notification happen even when no event record matched.
    recordDailyEvent(event, relations.unit2dailyEvent, unit);
    sendUnitEvent(getUnitsObjectId(unit));
}

void GameSession::playerEvent(uint32_t eventId, RecordHandle player)
{
    TraceScope scope("GameSession::playerEvent");
    if (!database || !player)
        return;
    recordDailyEvent(findEventRecord(eventId, getTechlevel(player)), relations.player2dailyEvent, player);
    sendUnitEvent(0);
}

void GameSession::getScoreWeights(float weights[8]) const
{
    const RecordHandle gameData = database ? database->firstRecord(tables.GameData) : 0;
    for (int i = 0; i < 8; ++i)
        weights[i] = readField(getRecordData(gameData),
                               recordField<float>("GameData", "", Fields::Economy::ScoreWeightsOffset + 4 * uint32_t(i)));
}

// computeScore runs on each counter block separately, and the two results are summed in 64 bits
// and clamped to the int32 maximum, so large block scores cannot overflow the result.
int32_t GameSession::getScore(RecordHandle player)
{
    TraceScope scope("GameSession::getScore");
    if (!database || !player)
        return 0;
    float weights[8];
    getScoreWeights(weights);
    uint16_t first[8], second[8];
    for (int i = 0; i < 8; ++i) {
        first[i] = field(player, scoreCounter(Fields::Economy::CounterRunOffset, i));
        second[i] = field(player, scoreCounter(Fields::Economy::SecondScoreBlockOffset, i));
    }
    const int64_t sum = int64_t(computeScore(weights, first)) + computeScore(weights, second);
    return int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// Here the two blocks are added counter by counter into 16 bits before a single computeScore call
// in stubSyncScore, so a pair of counters summing past 65535 wraps.
void GameSession::syncScore(PlayerId id)
{
    TraceScope scope("GameSession::syncScore");
    // Only players 4 to 11 have a score slot; the world players do not.
    const RecordHandle player = isScoredPlayer(id) ? getPlayer(id) : 0;
    if (!database || !player)
        return;
    uint16_t sums[8];
    for (int i = 0; i < 8; ++i)
        sums[i] = uint16_t(field(player, scoreCounter(Fields::Economy::CounterRunOffset, i))
                           + field(player, scoreCounter(Fields::Economy::SecondScoreBlockOffset, i)));
    proxySyncScore(id, sums);
}

bool GameSession::proxySyncScore(PlayerId id, const uint16_t sums[8])
{
    return stubSyncScore(id, sums);
}

// The counters and their weighted score go into slot id minus 4. Ids outside 4 to 11 return false
// and change nothing.
bool GameSession::stubSyncScore(PlayerId id, const uint16_t sums[8])
{
    if (!isScoredPlayer(id))
        return false;
    std::copy(sums, sums + 8, syncedCounters[id - FirstScoredPlayer].begin());
    float weights[8];
    getScoreWeights(weights);
    syncedScores[id - FirstScoredPlayer] = computeScore(weights, sums);
    return true;
}

// The pointer addresses eight counters in a file-level array, so it stays valid for the run; it is
// nullptr for unscored ids.
const uint16_t* GameSession::getSyncedScoreCounters(PlayerId id)
{
    return isScoredPlayer(id) ? syncedCounters[id - FirstScoredPlayer].data() : nullptr;
}

int32_t GameSession::getSyncedScore(PlayerId id)
{
    return isScoredPlayer(id) ? syncedScores[id - FirstScoredPlayer] : 0;
}

void GameSession::resetSyncedScores()
{
    syncedCounters = {};
    syncedScores = {};
}

int32_t GameSession::getMineCavernResAmount(ObjectId cavern) const
{
    const auto found = mineCavernAmounts.find(cavern);
    return found == mineCavernAmounts.end() ? 0 : found->second;
}

// An unknown cavern is stored even with amount 0. A known cavern set to 0 is erased, and reads
// then give 0 from the missing entry.
void GameSession::setMineCavernResAmount(ObjectId cavern, int32_t amount)
{
    TraceScope scope("GameSession::setMineCavernResAmount");
    const auto found = mineCavernAmounts.find(cavern);
    if (found == mineCavernAmounts.end())
        mineCavernAmounts[cavern] = amount;
    else if (amount == 0)
        mineCavernAmounts.erase(found);
    else
        found->second = amount;
}

// The footprint is shifted to its origin: x minus width plus 3, and y minus height plus 4 for
// orientation 0 or plus 3 otherwise. Sites for the mine type are checked in stored order. The
// first overlapping site with another orientation writes that orientation back and fails. A site
// with exactly the same corner succeeds, and an unknown mine type fails.
bool GameSession::canPlaceMine(const Rect& footprint, uint32_t mineType, uint8_t& orientation) const
{
    TraceScope scope("GameSession::canPlaceMine");
    const int32_t x = footprint.x - footprint.width + 3;
    const int32_t y = footprint.y - footprint.height + (orientation == 0 ? 4 : 3);
    const auto sites = mineSites.find(mineType);
    if (sites == mineSites.end())
        return false;
    // A site: x, y, width and height as 32-bit numbers, then the orientation byte.
    for (const std::vector<uint8_t>& site : sites->second) {
        // Sites shorter than 17 bytes, four int32 values and the orientation byte, are skipped.
        if (site.size() < 17)
            continue;
        int32_t r[4];
        std::memcpy(r, site.data(), sizeof r);
        const uint8_t siteOrientation = site[16];
        const bool overlaps = x < r[0] + r[2] && y < r[1] + r[3] && r[0] < x + footprint.width
                              && r[1] < y + footprint.height;
        if (siteOrientation != orientation && overlaps) {
            orientation = siteOrientation;
            return false;
        }
        if (r[0] == x && r[1] == y)
            return true;
    }
    return false;
}
