// What a building produces and how long one production takes there.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

namespace {

using namespace Fields::UnitClasses;
constexpr uint8_t Good = 3;

} // namespace

RecordHandle GameSession::getUnitsProductionWares(RecordHandle unit, int32_t n, bool withCharacters) const
{
    TraceScope scope("GameSession::getUnitsProductionWares");
    uint32_t value = 0;
    // The product value is read into a local and thrown away.
    return getUnitsProductionWares(unit, n, withCharacters, value);
}

RecordHandle GameSession::getUnitsProductionWares(RecordHandle unit, int32_t n, bool withCharacters,
                                                  uint32_t& value) const
{
    TraceScope scope("GameSession::getUnitsProductionWares");
    const RecordHandle type = unit && bound() ? unitTypeOfUnit(unit) : 0;
    if (!type)
        return 0;
    const RecordHandle player = database->getParent(unit, relations.Player2Unit);
    ProductionList products;
    getProducts(products, type, getPartyTypeOfPlayer(player));
    // The CanConstruct row size decides below whether ProductValue lies inside a row before it is
    // read.
    const uint32_t rowSize = database->getTableDesc(tables.CanConstruct)->dataSize;
    RecordHandle answer = 0;
    int32_t counted = 0;
    while (!products.empty()) {
        const auto [properties, row] = products.front();
        products.pop_front();
        if (answer)
            continue;
        const uint8_t unitClass = field(properties, Fields::UnitProperties::UnitClass);
        if (!(unitClass == Good || unitClass == Animal || (withCharacters && unitClass == Person)))
            continue;
        // Only goods, animals and, when asked for, persons are counted, and n picks among them
        // from 0. For example, with products person, good and animal and withCharacters false, n =
        // 1 answers the animal.
        if (counted++ != n)
            continue;
        answer = properties;
        // value is left as the caller passed it when the row is missing or too short.
        if (row && rowSize >= Fields::CanConstruct::ProductValue.info.offset + 4)
            value = readField(row, Fields::CanConstruct::ProductValue);
    }
    return answer;
}

double GameSession::getConstructionTimeFromProp(RecordHandle producer, RecordHandle product) const
{
    TraceScope scope("GameSession::getConstructionTimeFromProp");
    if (!product || !bound())
        return 0.0;
    // A table without the time field answers no time rather than read past its rows.
    if (database->getTableDesc(tables.CanConstruct)->dataSize < sizeof(double))
        return 0.0;
    const RecordHandle productType = database->getParent(product, relations.unitType2property);
    const RecordHandle producerType = producer ? database->getParent(producer, relations.unitType2property) : 0;
    // With a producer, only rows whose constructor type matches the producer's type count. The
    // first matching row decides the answer, and 0 means none matched.
    for (RecordHandle row : database->children(productType, relations.what2canConstruct)) {
        if (producer && database->getParent(row, relations.who2canConstruct) != producerType)
            continue;
        double time = field(row, Fields::CanConstruct::BuildTime);
        // Products that are not inventions, and calls without a producer, take the table time as
        // it stands.
        if (!producer || field(product, Fields::UnitProperties::UnitClass) != Invention)
            return time;
        // For an invention, the time is divided by the TradeValue of the first employee of the
        // producer's first unit. For example, 90 with a value of 1.5 gives 60.
        const RecordHandle carrier = database->firstChild(producer, relations.Property2Unit);
        const RecordHandle employee = carrier ? database->firstChild(carrier, relations.Employer2Unit) : 0;
        if (employee) {
            // A worker who cannot speed anything up leaves the time as it is.
            const double speed = field(propertiesOfUnit(employee), Fields::UnitProperties::TradeValue);
            if (speed != 0.0)
                time /= speed;
        }
        return time;
    }
    return 0.0;
}

double GameSession::getConstructionTime(RecordHandle unit, RecordHandle product) const
{
    TraceScope scope("GameSession::getConstructionTime");
    // The unit is turned into its properties record. A null unit asks for the time with no
    // producer, which takes the first row of the product.
    return getConstructionTimeFromProp(unit ? database->getParent(unit, relations.Property2Unit) : 0, product);
}
