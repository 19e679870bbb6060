// Lists and counts of a player's units, products and producers of a type,
// the laboratory and the school, and the counts and searches by map distance.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/session/UnitWalks.h"

#include <cmath>
#include <limits>

namespace {

// This is the living status a unit has while it is still a building site. The NoBuildingSites
// lists and the lab and school searches skip units in it.
constexpr int32_t BuildingSiteStatus = 8;

// Appends the units of the properties that belong to the player, but those skip refuses.
template <typename Out, typename Skip>
int appendUnitsOf(const GameSession& session, Out& out, RecordHandle player, RecordHandle properties, const Skip& skip)
{
    // Only what this call appends is counted. The result is therefore the number added, not the
    // size of out, which may already hold entries.
    int count = 0;
    forUnitsOfPlayer(session, properties, player, [&](RecordHandle unit) {
        if (!skip(unit)) {
            out.push_back(unit);
            ++count;
        }
    });
    return count;
}

} // namespace

int GameSession::getUnitsOfPlayerAndType(std::vector<RecordHandle>& out, RecordHandle player,
                                         RecordHandle properties) const
{
    TraceScope scope("GameSession::getUnitsOfPlayerAndType");
    // Without a bound database nothing is appended and 0 is answered.
    return bound() ? appendUnitsOf(*this, out, player, properties, [](RecordHandle) { return false; })
                   : 0;
}

int GameSession::getUnitsOfPlayerAndTypeNoBuildingSites(std::list<uint32_t>& out, RecordHandle player,
                                                        RecordHandle properties) const
{
    TraceScope scope("GameSession::getUnitsOfPlayerAndTypeNoBuildingSites");
    // This fills a list of raw ids and otherwise matches the vector form below, skipping every
    // unit still on its building site.
    return bound() ? appendUnitsOf(*this, out, player, properties,
                                   [&](RecordHandle u) { return isUnitOnLivingStatus(u, BuildingSiteStatus) != 0; })
                   : 0;
}

int GameSession::getUnitsOfPlayerAndTypeNoBuildingSites(std::vector<RecordHandle>& out, RecordHandle player,
                                                        RecordHandle properties) const
{
    TraceScope scope("GameSession::getUnitsOfPlayerAndTypeNoBuildingSites");
    return bound() ? appendUnitsOf(*this, out, player, properties,
                                   [&](RecordHandle u) { return isUnitOnLivingStatus(u, BuildingSiteStatus) != 0; })
                   : 0;
}

namespace {

// The pairs of the types met through the CanConstruct children of the type in
// one relation, each type found as the record's parent in the other.
bool collectProduction(const GameSession& session, DataBase& db, GameSession::ProductionList& out,
                       RecordHandle unitType, uint32_t partyType, uint32_t walked, uint32_t other)
{
    // Each link is a CanConstruct row. Its data is paired with every properties record, for the
    // party, of the type found at the row's other end.
    for (RecordHandle link : db.children(unitType, walked)) {
        const RecordHandle type = db.getParent(link, other);
        std::list<uint32_t> properties;
        session.getPropsFromType(properties, readField(session.getRecordData(type), Fields::UnitTypes::Type),
                                 partyType);
        for (uint32_t p : properties)
            out.emplace_back(p, db.getRecordData(link));
    }
    // True when out is not empty, which includes entries the caller put there before the call.
    return !out.empty();
}

} // namespace

bool GameSession::getProducts(ProductionList& out, RecordHandle unitType, uint32_t partyType) const
{
    TraceScope scope("GameSession::getProducts");
    // This walks from the constructor's side: the rows where unitType builds something, paired
    // with the properties of what they build.
    return bound() && collectProduction(*this, *database, out, unitType, partyType, relations.who2canConstruct,
                                        relations.what2canConstruct);
}

bool GameSession::getProducers(ProductionList& out, RecordHandle unitType, uint32_t partyType) const
{
    TraceScope scope("GameSession::getProducers");
    // This is the reverse walk: the rows where unitType is built, paired with the properties of
    // those that build it.
    return bound() && collectProduction(*this, *database, out, unitType, partyType, relations.what2canConstruct,
                                        relations.who2canConstruct);
}

void GameSession::getPlayersLab(RecordHandle player, std::list<RecordHandle>& out) const
{
    TraceScope scope("GameSession::getPlayersLab");
    if (!bound() || !player)
        return;
    // The first laboratory properties for the player's party are looked up, and laboratories still
    // being built are left out.
    const RecordHandle lab = getPropsIDFromType(types::Laboratory, getPartyTypeOfPlayer(player), 0);
    appendUnitsOf(*this, out, player, lab,
                  [&](RecordHandle u) { return isUnitOnLivingStatus(u, BuildingSiteStatus) != 0; });
}

RecordHandle GameSession::getPlayersLab(RecordHandle player) const
{
    TraceScope scope("GameSession::getPlayersLab");
    std::list<RecordHandle> labs;
    getPlayersLab(player, labs);
    // Only the first lab found is answered. It is 0 when the player is null or has none.
    return labs.empty() ? 0 : labs.front();
}

RecordHandle GameSession::getPlayersSchool(RecordHandle player) const
{
    TraceScope scope("GameSession::getPlayersSchool");
    if (!bound() || !player)
        return 0;
    // The school is found the same way as the lab, and only the first one that is not a building
    // site is answered.
    const RecordHandle school = getPropsIDFromType(types::School, getPartyTypeOfPlayer(player), 0);
    std::list<RecordHandle> found;
    appendUnitsOf(*this, found, player, school,
                  [&](RecordHandle u) { return isUnitOnLivingStatus(u, BuildingSiteStatus) != 0; });
    return found.empty() ? 0 : found.front();
}

bool GameSession::isInRange(RecordHandle unit, uint32_t type) const
{
    TraceScope scope("GameSession::isInRange");
    if (!bound() || !unit)
        return false;
    // The buildings searched belong to the unit's own player, found through Player2Unit. Each
    // properties record of the type carries its own range.
    std::list<uint32_t> properties;
    getPropsFromTypeForPlayer(properties, type, database->getParent(unit, relations.Player2Unit));
    Point<int> cell{0, 0};
    getUnitsPosition(cell, unit);
    for (uint32_t p : properties) {
        const double range = field(p, Fields::UnitProperties::MaxRange);
        for (RecordHandle other : database->children(p, relations.Property2Unit)) {
            if (!isBuildingActive(other, false))
                continue;
            Point<int> at{0, 0};
            getUnitsPosition(at, other);
            // The test is inclusive. A building with MaxRange 5 covers a unit exactly 5 cells
            // away, and the first such active building answers true.
            if (cellDistance(cell, at) <= range)
                return true;
        }
    }
    return false;
}

namespace {

uint16_t typeCodeOf(const GameSession& session, DataBase& db, const SessionRelations& relations, RecordHandle unit)
{
    // The unit's type code is reached through its properties record and then its unit type.
    const RecordHandle properties = db.getParent(unit, relations.Property2Unit);
    const RecordHandle type = properties ? db.getParent(properties, relations.unitType2property) : 0;
    return readField(session.getRecordData(type), Fields::UnitTypes::Type);
}

} // namespace

namespace {

// Adds to each type code's count the units of the player carrying its
// properties; with a centre only those within the reach (0: each properties' range).
int countPerType(const GameSession& session, RecordHandle player, std::map<uint16_t, int>& counts,
                 const Point<int>* centre, int32_t radius, bool onlyActive)
{
    // Only the codes already present as keys in counts are counted, so the caller chooses them.
    // Counts are added to, not reset, and total is this call's sum.
    int total = 0;
    // Not a structured binding: the lambda below counts into it, and clang 14
    // (the fuzzing build) cannot capture one.
    for (auto& entry : counts) {
        const uint16_t code = entry.first;
        int& count = entry.second;
        std::list<uint32_t> properties;
        session.getPropsFromTypeForPlayer(properties, code, player);
        for (uint32_t p : properties) {
            // For example, radius 0 with a MaxRange of 12 tests each unit against 12 cells, while
            // radius 5 uses 5 for every properties record. Without a centre the reach is not used.
            const double reach =
                radius == 0 ? double(readField(session.getRecordData(p), Fields::UnitProperties::MaxRange)) : radius;
            forUnitsOfPlayer(session, p, player, [&](RecordHandle unit) {
                // When onlyActive is set, inactive buildings are passed over before any position
                // is read.
                if (onlyActive && !session.isBuildingActive(unit, false))
                    return;
                if (centre) {
                    Point<int> at{0, 0};
                    session.getUnitsPosition(at, unit);
                    if (cellDistance(*centre, at) > reach)
                        return;
                }
                ++count;
                ++total;
            });
        }
    }
    return total;
}

} // namespace

int GameSession::countUnitsOfTypeInRange(RecordHandle player, std::map<uint16_t, int>& counts, RecordHandle centre,
                                         int32_t radius, bool onlyActive) const
{
    TraceScope scope("GameSession::countUnitsOfTypeInRange");
    if (!bound())
        return 0;
    Point<int> middle{0, 0};
    // The centre is a unit, and its cell becomes the middle from which distances are measured.
    getUnitsPosition(middle, centre);
    return countPerType(*this, player, counts, &middle, radius, onlyActive);
}

int GameSession::countUnitsOfType(RecordHandle player, std::map<uint16_t, int>& counts, bool onlyActive) const
{
    TraceScope scope("GameSession::countUnitsOfType");
    // With no centre, every unit of the listed codes counts, wherever it stands.
    return bound() ? countPerType(*this, player, counts, nullptr, 0, onlyActive) : 0;
}

int GameSession::countAllUnitsOfPlayer(RecordHandle player, std::map<uint16_t, int>& counts, bool onlyActive) const
{
    TraceScope scope("GameSession::countAllUnitsOfPlayer");
    if (!bound() || !player)
        return 0;
    int total = 0;
    // Unlike the two counts above, this one counts every unit of the player. Codes not yet in
    // counts are added as they are met.
    for (RecordHandle unit : database->children(player, relations.Player2Unit)) {
        if (onlyActive && !isBuildingActive(unit, false))
            continue;
        ++counts[typeCodeOf(*this, *database, relations, unit)];
        ++total;
    }
    return total;
}

RecordHandle GameSession::getNearestUnitOfPlayerAndType(RecordHandle centre, RecordHandle player, uint32_t type,
                                                        bool onlyActive) const
{
    TraceScope scope("GameSession::getNearestUnitOfPlayerAndType");
    if (!bound())
        return 0;
    Point<int> middle{0, 0};
    getUnitsPosition(middle, centre);
    const uint32_t party = getPartyTypeOfPlayer(player);
    // The search is bounded by the largest float, so no distance limit applies.
    NearestUnit nearest(*this, middle, std::numeric_limits<float>::max());
    // getPropsIDFromType is given the previous record in order to step through each properties
    // record of the type for the party. The loop ends when it answers 0.
    for (RecordHandle p = getPropsIDFromType(type, party, 0); p; p = getPropsIDFromType(type, party, p))
        forUnitsOfPlayer(*this, p, player, [&](RecordHandle unit) {
            if (!onlyActive || isBuildingActive(unit, false))
                nearest.offer(unit);
        });
    return nearest.unit();
}
