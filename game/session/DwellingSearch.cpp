/*
 * Finds, for a unit, the nearest dwelling of its player that still has room for another family,
 * and keeps repeated searches cheap. The candidate dwellings are gathered once for each player and
 * resident type and then kept. Each candidate points by its slot into one shared vector of family
 * counts, so a recount through moveIn or recount is seen by every cached list at once. Moves made
 * without moveIn or recount leave those counts stale.
 */
#include "game/session/DwellingSearch.h"

#include <limits>

int DwellingSearch::countFamilies(RecordHandle dwelling) const
{
    int count = 0;
    for ([[maybe_unused]] RecordHandle f : session.database->children(dwelling, session.relations.dwelling2family))
        ++count;
    return count;
}

size_t DwellingSearch::slotOf(RecordHandle dwelling)
{
    // A new dwelling gets the next index and its current family count, so each dwelling has
    // exactly one slot however many candidate lists name it.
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
    // Only the first call for a player and resident type gathers the candidates; later calls
    // return the kept list, which ignores dwellings built or removed since.
    const auto [it, added] = gathered.try_emplace({player, residentType});
    if (!added)
        return it->second;
    std::vector<Candidate>& out = it->second;
    // Sites and ruins stay so while settlers move in; only the families change.
    forDwellingCandidates(session, player, residentType, [&](RecordHandle dwelling, int capacity) {
        Point<int> cell{0, 0};
        session.getUnitsPosition(cell, dwelling);
        out.push_back({cell, dwelling, capacity, slotOf(dwelling)});
    });
    return out;
}

RecordHandle DwellingSearch::best(const Point<int>& start, RecordHandle player, RecordHandle residentType)
{
    if (!session.bound() || !residentType)
        return 0;
    NearestUnit nearest(session, start, std::numeric_limits<double>::max());
    for (const Candidate& c : candidates(player, residentType))
        if (families[c.slot] < c.capacity)
            nearest.offer(c.dwelling, c.cell);
    return nearest.unit();
}

RecordHandle DwellingSearch::best(RecordHandle unit)
{
    if (!session.bound() || !unit)
        return 0;
    return best(dwellingSearchStart(session, unit), session.database->getParent(unit, session.relations.Player2Unit),
                session.unitTypeOfUnit(unit));
}

void DwellingSearch::moveIn(RecordHandle unit, RecordHandle dwelling)
{
    if (!session.bound() || !unit)
        return;
    DataBase& db = *session.database;
    const RecordHandle family = db.getParent(unit, session.relations.family2unit);
    // The old dwelling is read before setUnitsDwelling changes the family's dwelling, so that the
    // dwelling being left is recounted too.
    const RecordHandle old = family ? db.getParent(family, session.relations.dwelling2family) : 0;
    session.setUnitsDwelling(unit, dwelling, true);
    recount(old);
    recount(dwelling);
}
