// Where a unit may not stand, how strong a player is, and the geometry of an
// attack: line of fire, reach, attackability and the attack point.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// These are the owner bits of players 4 to 11 in a forbidden mask; player id uses bit 20 + (id -
// 4).
constexpr uint32_t OwnerBits = 0x0FF00000;
// A person with this mask bit has its owner bits computed from ownership and diplomacy in
// getUnitsBadOcc.
constexpr uint32_t OwnedCellsForbidden = 0x80;
// Keeps every mask bit except the owner bits and the 0x80 bit, which getUnitsBadOcc replaces.
constexpr uint32_t BadOccBase = 0xF00FFF7F;
constexpr int PeaceRelation = 2;
constexpr uint8_t PersonClass = 1;
constexpr uint8_t BuildingClass = 2;
// Cell-flag bit 0x08 and the owner bits of players 4 to 11.
constexpr uint32_t LineOfFireMask = 0x0FF00008;
// Flying or similar: unreachable in melee, needs no free line of fire.
constexpr uint32_t Airborne = 0x200;
// The ranged search stops after this many accepted cells, and the attack point is picked at random
// among them.
constexpr size_t RangedChoice = 4;

// Euclidean distance truncated toward zero: (3,4) gives 5 and (1,1) gives 1.
int32_t truncatedDistance(int64_t dx, int64_t dy)
{
    return int32_t(std::sqrt(double(dx * dx + dy * dy)));
}
} // namespace

uint32_t GameSession::getUnitsBadOcc(RecordHandle unit)
{
    TraceScope scope("GameSession::getUnitsBadOcc");
    const RecordHandle properties = propertiesOfUnit(unit);
    const uint32_t mask = field(properties, Fields::UnitProperties::ForbiddenMask);
    const uint8_t unitClass = field(properties, Fields::UnitProperties::UnitClass);
    // Any non-person is forbidden all owned cells of players 4 to 11, while a person without the
    // 0x80 bit keeps its mask unchanged.
    if (unitClass != PersonClass)
        return mask | OwnerBits;
    if (!(mask & OwnedCellsForbidden))
        return mask;
    const RecordHandle owner = database->getParent(unit, relations.Player2Unit);
    const bool fighter = isTypeNumberOf(properties, supertypes::Fighters);
    // Starts with all eight players forbidden. The unit's own player is always cleared, and for
    // non-fighters every player in peace relation is cleared too. Example: owner id 5, a
    // non-fighter at peace with id 7, gives 0xFF & ~0x02 & ~0x08 = 0xF5, placed as 0x0F500000.
    uint32_t forbidden = 0xFF;
    for (PlayerId id : playerIds) {
        if (id < 4 || id > 11)
            continue;
        const RecordHandle other = getPlayer(id);
        if (other == owner)
            forbidden &= ~(1u << (id - 4));
        else if (!fighter && getDiplomaticRelation(owner, other) == PeaceRelation)
            forbidden &= ~(1u << (id - 4));
    }
    return (mask & BadOccBase) | (forbidden << 20);
}

double GameSession::analyzePlayer(RecordHandle player)
{
    TraceScope scope("GameSession::analyzePlayer");
    double sum = 0.0;
    std::list<uint32_t> records;
    getPropsFromTypeForPlayer(records, supertypes::Fighters, player);
    for (uint32_t record : records) {
        std::list<uint32_t> units;
        getUnitsOfPlayerAndType(units, player, record);
        for (uint32_t unit : units) {
            const RecordHandle properties = propertiesOfUnit(unit);
            const uint8_t unitClass = field(properties, Fields::UnitProperties::UnitClass);
            double value = 0.0;
            // Gates and rampart junctions weigh 5 and other buildings 1. Persons weigh the integer
            // mean of attack and defence over their trade value: attack 10, defence 7 and trade
            // value 2 give 8 / 2 = 4. A zero trade value, or any other class, adds nothing.
            if (unitClass == BuildingClass) {
                const RecordHandle type = findUnitType(typeOfProperties(properties));
                value = isTypeOfType(type, supertypes::Gates) || isTypeOfType(type, types::RampartJunction) ? 5.0 : 1.0;
            } else if (unitClass == PersonClass) {
                const double tradeValue = field(properties, Fields::UnitProperties::TradeValue);
                if (tradeValue != 0.0) {
                    const uint32_t mean = (uint32_t(field(properties, Fields::UnitProperties::Attack))
                                           + field(properties, Fields::UnitProperties::Defence)) >> 1;
                    value = double(mean) / tradeValue;
                }
            }
            sum = sum + value;
        }
    }
    // The score is completed buildings + characters + 1000 per tech level + 1000 + three times the
    // unit sum.
    return double(field(player, Fields::Players::CompletedBuildingCount)) * 1.0 + 1000.0
        + double(field(player, Fields::Players::CharacterCount)) * 1.0 + getTechlevel(player) * 1000.0
        + sum * 3.0;
}

bool GameSession::isLineOfFireFree(const Point<int>& from, const Point<int>& to) const
{
    TraceScope scope("GameSession::isLineOfFireFree");
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    const int stepX = dx < 0 ? -1 : 1;
    const int stepY = dy < 0 ? -1 : 1;
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    Point<int> cell = from;
    // The start and end cells never block. Any other cell blocks when it lies outside the map or
    // when its flag word has bit 0x08 or any owner bit of players 4 to 11.
    auto blocks = [&]() {
        if (cell == from || cell == to)
            return false;
        return !mapStore.isInside(cell) || (mapStore.getCellFlagWord(cell) & LineOfFireMask) != 0;
    };
    int error = 0;
    // Each iteration steps one cell along the longer axis and moves one along the shorter axis
    // whenever the error reaches the longer length. From (0,0) to (4,2) it tests (1,0), (2,1) and
    // (3,1); the start is skipped, and the loop ends before testing the target. Equal points run
    // no iterations and return true.
    if (ay < ax) {
        for (int k = 0; k < ax; ++k) {
            if (error >= ax) {
                cell.y += stepY;
                error -= ax;
            }
            if (blocks())
                return false;
            cell.x += stepX;
            error += ay;
        }
    } else {
        for (int k = 0; k < ay; ++k) {
            if (error >= ay) {
                cell.x += stepX;
                error -= ay;
            }
            if (blocks())
                return false;
            cell.y += stepY;
            error += ax;
        }
    }
    return true;
}

bool GameSession::isInReach(RecordHandle target, RecordHandle attacker, const Point<int>& from) const
{
    TraceScope scope("GameSession::isInReach");
    const RecordHandle properties = propertiesOfUnit(attacker);
    const ObjectEntry* targetObject = unitsObject(target);
    if (!properties || !targetObject)
        return false;
    const int minRange = field(properties, Fields::UnitProperties::MinRange);
    const int maxRange = field(properties, Fields::UnitProperties::MaxRange);
    // A ranged attacker checks the truncated distance from `from` to the target's centre, whose
    // coordinates are cut to int, against the inclusive range from minRange to maxRange.
    if (maxRange > 0) {
        float centre[2];
        targetObject->getCenter(centre, gfxMgr);
        const int d = truncatedDistance(int64_t(from.x) - int(centre[0]), int64_t(from.y) - int(centre[1]));
        return minRange <= d && d <= maxRange;
    }
    // A melee attacker (max range 0 or less) cannot reach an airborne target, and otherwise needs
    // `from` to be next to the target's object.
    if (targetObject->flags & Airborne)
        return false;
    return mapStore.isNextToObject(from, getUnitsObjectId(target));
}

bool GameSession::isAttackAble(RecordHandle target, RecordHandle attacker, const Point<int>& from,
                               bool checkFree) const
{
    TraceScope scope("GameSession::isAttackAble");
    const ObjectEntry* targetObject = unitsObject(target);
    const ObjectEntry* attackerObject = unitsObject(attacker);
    if (!targetObject || !attackerObject || !propertiesOfUnit(attacker))
        return false;
    // With checkFree false, the map-bounds and free-position checks are both skipped.
    if (checkFree && !mapStore.isInside(from))
        return false;
    const Point<int> targetCell {targetObject->x, targetObject->y};
    const bool airborne = ((targetObject->flags | attackerObject->flags) & Airborne) != 0;
    const bool reach = isInReach(target, attacker, from);
    const bool free = !checkFree || mapStore.isPositionFree(from, getUnitsObjectId(attacker));
    if (!reach)
        return false;
    // An occupied position is accepted only for an airborne attacker, and if either side is
    // airborne no line of fire is needed.
    if (!free && !(attackerObject->flags & Airborne))
        return false;
    if (airborne)
        return true;
    return isLineOfFireFree(from, targetCell);
}

bool GameSession::getAttackPoint(Point<int>& point, RecordHandle target, RecordHandle attacker)
{
    TraceScope scope("GameSession::getAttackPoint");
    const ObjectEntry* targetObject = unitsObject(target);
    const ObjectEntry* attackerObject = unitsObject(attacker);
    const RecordHandle properties = propertiesOfUnit(attacker);
    if (!targetObject || !attackerObject || !properties)
        return false;
    const Point<int> a {attackerObject->x, attackerObject->y};
    const Point<int> t {targetObject->x, targetObject->y};
    if (!mapStore.isInside(a) || !mapStore.isInside(t))
        return false;
    const int range = field(properties, Fields::UnitProperties::MaxRange);
    const uint32_t attackerIsle = getIsleId(a);
    // A candidate cell must lie on the attacker's isle and pass the attacker's forbidden mask for
    // a single cell before the full attack test runs.
    const uint32_t mask = getUnitsBadOcc(attacker);
    const Point<int> one {1, 1};
    auto accepted = [&](const Point<int>& c) {
        return !isAreaBlocked(c, one, mask) && isAttackAble(target, attacker, c, true);
    };
    std::vector<Point<int>> collected;
    if (range > 0) {
        const int width = int(mapStore.getWidth());
        const int height = int(mapStore.getHeight());
        std::vector<Point<int>> candidates;
        // Scans the square of side 2 * range + 1 around the target, clipped to the map, row by
        // row.
        for (int y = std::max(t.y - range, 0); y <= std::min(t.y + range, height - 1); ++y)
            for (int x = std::max(t.x - range, 0); x <= std::min(t.x + range, width - 1); ++x)
                if (getIsleId({x, y}) == attackerIsle)
                    candidates.push_back({x, y});
        // Orders cells by distance from the attacker as 2 * max + min, so (13,11) seen from
        // (10,10) scores 2 * 3 + 1 = 7. stable_sort keeps row-major order among cells with equal
        // keys.
        auto key = [&](const Point<int>& c) {
            const int dx = std::abs(a.x - c.x);
            const int dy = std::abs(a.y - c.y);
            return 2 * std::max(dx, dy) + std::min(dx, dy);
        };
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](const Point<int>& l, const Point<int>& r) { return key(l) < key(r); });
        for (const Point<int>& c : candidates) {
            if (accepted(c))
                collected.push_back(c);
            if (collected.size() == RangedChoice)
                break;
        }
    } else {
        // Melee needs the target on the attacker's isle. Its candidates are the cells directly
        // around the footprint, which extends from t toward smaller x and y: rows t.y+1 and
        // t.y-size.y and columns t.x+1 and t.x-size.x, without the corner cells.
        if (getIsleId(t) != attackerIsle)
            return false;
        const Point<int> size = footprintOfObject(*targetObject);
        for (int i = 0; i < size.x; ++i)
            for (const Point<int>& c : {Point<int> {t.x - i, t.y + 1}, Point<int> {t.x - i, t.y - size.y}})
                if (accepted(c))
                    collected.push_back(c);
        for (int j = 0; j < size.y; ++j)
            for (const Point<int>& c : {Point<int> {t.x + 1, t.y - j}, Point<int> {t.x - size.x, t.y - j}})
                if (accepted(c))
                    collected.push_back(c);
    }
    // If no cell was accepted, point is left untouched and the method returns false; otherwise
    // crtRand modulo the count picks one cell.
    if (collected.empty())
        return false;
    point = collected[size_t(crtRand()) % collected.size()];
    return true;
}
