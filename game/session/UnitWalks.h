// What the unit searches share: the units of one properties record that
// belong to a player, the truncated distance of two map cells, and the
// nearest of the units offered.
#pragma once

#include "game/session/GameSession.h"

#include <cmath>

// Computed in floating point and truncated toward zero.
inline int cellDistance(const Point<int>& a, const Point<int>& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return int(std::sqrt(dx * dx + dy * dy));
}

// Calls visit(unit) for each unit of the properties that belongs to the player, in link order.
template <typename Visit>
void forUnitsOfPlayer(const GameSession& session, RecordHandle properties, RecordHandle player, const Visit& visit)
{
    DataBase& db = *session.database;
    for (RecordHandle unit : db.children(properties, session.relations.Property2Unit))
        if (db.getParent(unit, session.relations.Player2Unit) == player)
            visit(unit);
}

// Keeps the unit nearest to the start of those offered, strictly below the
// bound; an earlier unit wins a tie.
class NearestUnit {
public:
    NearestUnit(const GameSession& session, const Point<int>& start, double bound)
        : session(session), start(start), best(bound)
    {
    }
    void offer(RecordHandle unit)
    {
        Point<int> cell{0, 0};
        session.getUnitsPosition(cell, unit);
        offer(unit, cell);
    }
    // For a unit whose cell is known already.
    void offer(RecordHandle unit, const Point<int>& cell)
    {
        const double distance = cellDistance(start, cell);
        if (distance < best) {
            best = distance;
            found = unit;
        }
    }
    RecordHandle unit() const { return found; }

private:
    const GameSession& session;
    Point<int> start;
    double best;
    RecordHandle found = 0;
};
