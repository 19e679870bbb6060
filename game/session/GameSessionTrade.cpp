// Trade values of the goods and trade ids.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

// One third rounded to single precision. It is the lowest price multiplier; 3 is the highest.
constexpr double ThirdInSinglePrecision = 0.3333333432674408;

// A finite result cut toward zero and kept to the 32-bit range; 0 for one
// that is not a number at all.
int truncateAmount(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Out-of-range values saturate, because converting them to int would be undefined.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int(value);
}

// The amount of good B worth amount units of good A. Example: values 6 and 4 with amount 5 give 30
// / 4 = 7.5, cut to 7. A zero value for B gives 0.
int equivalentOf(double valueA, int amount, double valueB)
{
    if (valueB == 0.0)
        return 0;
    return truncateAmount(amount * valueA / valueB);
}

} // namespace

// Uses the type's first properties record of any party. A type with no record is worth 0.
double GameSession::getValue(int type)
{
    TraceScope scope("GameSession::getValue");
    if (!database)
        return 0.0;
    return getValueOf(getPropsIDFromType(uint32_t(type), 0, 0), type);
}

// The type number is read from the record itself, so the price arrays are found for goods.
double GameSession::getValue(RecordHandle properties)
{
    TraceScope scope("GameSession::getValue");
    if (!database)
        return 0.0;
    return getValueOf(properties, int(typeOfProperties(properties)));
}

// For goods: value = factor * base * 2^y, where y = -counter / ((divisor + 1) * q) and q = scale /
// development / sqrt(base). Example: scale 2, development 1, base 4 give q 1; with divisor 1 and
// counter 2, y = -1 and the multiplier is 0.5. A counter of 0 leaves factor * base.
double GameSession::getValueOf(RecordHandle properties, int type) const
{
    if (!properties)
        return 0.0;
    const double base = field(properties, Fields::UnitProperties::TradeValue);
    // The price arrays and counters cover the goods only.
    if (type < FirstResourceType || type >= FirstResourceType + ResourceTypeCount)
        return base;
    const RecordHandle market = getPlayer(ResourcePlayer);
    const RecordHandle prices = database->firstRecord(tables.PriceDev);
    const RecordHandle gameData = database->firstRecord(tables.GameData);
    if (!market || !prices || !gameData)
        return base;
    const int slot = type - FirstResourceType;
    // The counters are indexed by the full type number, two bytes each. The price arrays below are
    // indexed by slot, four bytes each.
    const double counter = field(market, recordField<int16_t>("Players", "", Fields::Economy::CounterRunOffset + 2 * uint32_t(type)));
    const double divisor = field(market, Fields::Economy::MarketDivisor);
    const double development = field(prices, recordField<float>("PriceDev", "", Fields::PriceDev::PriceDevelopment.info.offset + 4 * uint32_t(slot)));
    const double factor = field(prices, recordField<float>("PriceDev", "", Fields::PriceDev::PriceFactor.info.offset + 4 * uint32_t(slot)));
    const double scale = field(gameData, Fields::Economy::PriceScale);
    const double q = (scale / development) / std::sqrt(base);
    const double y = -counter / ((divisor + 1.0) * q);
    double f = std::pow(2.0, y);
    // A NaN multiplier fails this test too and is taken as 3.
    if (!(f <= 3.0))
        f = 3.0;
    else if (f < ThirdInSinglePrecision)
        f = ThirdInSinglePrecision;
    return f * factor * base;
}

int GameSession::getEquivalentResource(int a, int amount, int b)
{
    TraceScope scope("GameSession::getEquivalentResource");
    return equivalentOf(getValue(a), amount, getValue(b));
}

int GameSession::getEquivalentResource(RecordHandle a, int amount, RecordHandle b)
{
    TraceScope scope("GameSession::getEquivalentResource");
    return equivalentOf(getValue(a), amount, getValue(b));
}

double GameSession::getTraderExchangeRate(int a, int b)
{
    TraceScope scope("GameSession::getTraderExchangeRate");
    return exchangeRateOf(getValue(a), getValue(b));
}

double GameSession::getTraderExchangeRate(RecordHandle a, RecordHandle b)
{
    TraceScope scope("GameSession::getTraderExchangeRate");
    return exchangeRateOf(getValue(a), getValue(b));
}

// (1 + surcharge) * valueA / valueB. Example: surcharge 0.25 with values 8 and 4 gives 2.5. Gives
// 0 when there is no game data record, when valueB is 0, or when the result is not finite.
double GameSession::exchangeRateOf(double valueA, double valueB) const
{
    const RecordHandle gameData = database ? database->firstRecord(tables.GameData) : 0;
    if (!gameData || valueB == 0.0)
        return 0.0;
    const double rate = (1.0 + field(gameData, Fields::Economy::ExchangeSurcharge)) * valueA / valueB;
    return std::isfinite(rate) ? rate : 0.0;
}

int GameSession::getTraderWantedAmount(int a, int amount, int b)
{
    TraceScope scope("GameSession::getTraderWantedAmount");
    // Example: 3 units at a rate of 2.5 gives 7.5, cut to 7.
    return truncateAmount(amount * getTraderExchangeRate(a, b));
}

int GameSession::getTraderWantedAmount(RecordHandle a, int amount, RecordHandle b)
{
    TraceScope scope("GameSession::getTraderWantedAmount");
    return truncateAmount(amount * getTraderExchangeRate(a, b));
}

// Builds the first id to try from (player id - 4) in the high byte, ORed with the player's number
// of trades. Example: player 6 with 3 trades starts at 0x0203. It then steps up, wrapping in 16
// bits, past ids that any trade already uses.
int16_t GameSession::createNewTradeID(RecordHandle player)
{
    TraceScope scope("GameSession::createNewTradeID");
    if (!database)
        return 0;
    std::set<int16_t> used;
    uint16_t count = 0;
    for (RecordHandle trade = database->firstRecord(tables.Trades); trade;
         trade = database->nextRecord(tables.Trades, trade)) {
        used.insert(field(trade, Fields::Trades::TradeId));
        if (database->getParent(trade, relations.player2trade) == player)
            ++count;
    }
    uint16_t value = uint16_t((uint32_t(getPlayerId(player)) - 4) << 8 | count);
    for (uint32_t tries = 0; used.count(int16_t(value)); ++tries, ++value) {
        // After 65536 tries the value has wrapped back to the first one tried. The loop then stops
        // with a log line.
        if (tries == 0x10000) {
            logPrintf("2000 .gamesession: No free trade id is left for player %d.\n", getPlayerId(player));
            break;
        }
    }
    return int16_t(value);
}

// A linear search of every trade; returns the first one with the id, or 0.
RecordHandle GameSession::getTradeDBIdFromTradeId(int16_t tradeId)
{
    TraceScope scope("GameSession::getTradeDBIdFromTradeId");
    if (!database)
        return 0;
    for (RecordHandle trade = database->firstRecord(tables.Trades); trade;
         trade = database->nextRecord(tables.Trades, trade))
        if (field(trade, Fields::Trades::TradeId) == tradeId)
            return trade;
    return 0;
}

// Destroys every other member of the unit's family; the unit itself survives. A unit without a
// family changes nothing.
void GameSession::killMercenaries(RecordHandle unit, int flags)
{
    TraceScope scope("GameSession::killMercenaries");
    if (!database || !unit)
        return;
    const RecordHandle family = database->getParent(unit, relations.family2unit);
    if (!family)
        return;
    // Collected first: each destruction takes a member out of the list being walked.
    std::vector<ObjectId> others;
    for (RecordHandle member : database->children(family, relations.family2unit))
        if (member != unit)
            others.push_back(getUnitsObjectId(member));
    for (ObjectId id : others)
        destroyUnit(id, uint32_t(flags));
}
