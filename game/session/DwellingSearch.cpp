#include "game/session/DwellingSearch.h"

#include "game/session/RecordFields.h"
#include "game/session/UnitWalks.h"

#include <limits>

namespace {

constexpr int32_t BuildingSiteStatus = 8;

} // namespace

int DwellingSearch::countFamilies(RecordHandle dwelling) const
{
    int count = 0;
    for ([[maybe_unused]] RecordHandle f : session.database->children(dwelling, session.relations.dwelling2family))
        ++count;
    return count;
}

size_t DwellingSearch::slotOf(RecordHandle dwelling)
{
    const auto [it, added] = slots.emplace(dwelling, families.size());
    if (added)
        families.push_back(countFamilies(dwelling));
    return it->second;
}

void DwellingSearch::recount(RecordHandle dwelling)
{
    if (const auto it = slots.find(dwelling); it != slots.end())
        families[it->second] = countFamilies(dwelling);
}

const std::vector<DwellingSearch::Candidate>& DwellingSearch::candidates(RecordHandle player, RecordHandle residentType)
{
    const auto [it, added] = gathered.try_emplace({player, residentType});
    if (!added)
        return it->second;
    std::vector<Candidate>& out = it->second;
    DataBase& db = *session.database;
    const RecordHandle gameData = db.firstRecord(session.tables.GameData);
    const int32_t ruinThreshold = readField(session.getRecordData(gameData), Fields::GameData::RuinThreshold);
    const uint32_t party = session.getPartyTypeOfPlayer(player);
    for (RecordHandle place : db.children(residentType, session.relations.who2livingplace)) {
        const RecordHandle dwellingType = db.getParent(place, session.relations.where2livingplace);
        const int capacity = readField(session.getRecordData(place), Fields::LivingPlaces::FlatCount);
        if (!dwellingType)
            continue;
        for (RecordHandle properties = session.getPropsIDFromTypeID(dwellingType, party, 0); properties;
             properties = session.getPropsIDFromTypeID(dwellingType, party, properties))
            forUnitsOfPlayer(session, properties, player, [&](RecordHandle unit) {
                // Sites and ruins stay so while settlers move in; the families change.
                if (session.isUnitOnLivingStatus(unit, BuildingSiteStatus)
                    || session.getUnitsDestructionRate(unit) > ruinThreshold)
                    return;
                Point<int> cell{0, 0};
                session.getUnitsPosition(cell, unit);
                out.push_back({cell, unit, capacity, slotOf(unit)});
            });
    }
    return out;
}

RecordHandle DwellingSearch::best(const Point<int>& start, RecordHandle player, RecordHandle residentType)
{
    if (!session.bound() || !residentType)
        return 0;
    double nearest = std::numeric_limits<double>::max();
    RecordHandle found = 0;
    for (const Candidate& c : candidates(player, residentType)) {
        if (families[c.slot] >= c.capacity)
            continue;
        const double distance = cellDistance(start, c.cell);
        if (distance < nearest) {
            nearest = distance;
            found = c.dwelling;
        }
    }
    return found;
}

RecordHandle DwellingSearch::best(RecordHandle unit)
{
    if (!session.bound() || !unit)
        return 0;
    DataBase& db = *session.database;
    Point<int> start{0, 0};
    if (const RecordHandle employer = db.getParent(unit, session.relations.Employer2Unit))
        session.getUnitsPosition(start, employer);
    return best(start, db.getParent(unit, session.relations.Player2Unit), session.unitTypeOfUnit(unit));
}

void DwellingSearch::moveIn(RecordHandle unit, RecordHandle dwelling)
{
    if (!session.bound() || !unit)
        return;
    DataBase& db = *session.database;
    const RecordHandle family = db.getParent(unit, session.relations.family2unit);
    const RecordHandle old = family ? db.getParent(family, session.relations.dwelling2family) : 0;
    session.setUnitsDwelling(unit, dwelling, true);
    recount(old);
    recount(dwelling);
}
