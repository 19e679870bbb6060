/*
 * Answers questions about the game database's unit-type graph: a type number to its record, a type
 * to the properties records of its concrete subtypes, supertype tests, and a player's tech level.
 * Two relations link each type to its supertypes; a type with subtypes is reached only through
 * them. TypeWalk bounds each breadth-first walk by depth and by visit count, so a cyclic graph
 * ends instead of looping. Walk results are cached in the session under a key of link stamps and
 * type count. A cache is emptied whenever that key differs from the one it was filled under.
 */
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A key record for the type-number lookups of "Types.Type".
struct TypeKey {
    // Writes the type as 16 bits into its field. The array is zeroed and just long enough to reach
    // the end of that field.
    explicit TypeKey(uint32_t type) { writeField(bytes, Fields::UnitTypes::Type, uint16_t(type)); }
    uint8_t bytes[Fields::UnitTypes::Type.info.offset + Fields::UnitTypes::Type.info.width] = {};
};

// A breadth-first walk over the supertype graph. The graph is meant to be
// acyclic; a walk deeper than the number of unit types can only be running
// round a cycle, and ends there with a log line. The number of visits is
// bounded as well, so that a cycle behind many forks cannot run for long.
class TypeWalk {
public:
    // Both bounds come from the number of types. Example: with 10 types, the walk ends on an entry
    // deeper than 10 or on the 122nd visit.
    TypeWalk(RecordHandle start, uint32_t typeCount, const char* operation)
        : limit(typeCount), visitLimit((uint64_t(typeCount) + 1) * (typeCount + 1)), operation(operation)
    {
        push(start, 0);
    }

    // The next type of the walk; false once the walk is over.
    bool next(RecordHandle& type, uint32_t& depth)
    {
        // An empty queue means the walk ran out of types without reaching a bound.
        if (head == tail)
            return false;
        auto [t, d] = at(head++);
        // Depth is checked when an entry is taken, not when it is pushed.
        if (d > limit || ++visits > visitLimit) {
            if (operation)
                logPrintf("4000 .gamesession: %s: the supertypes of the game data form a cycle; walk ended.\n",
                          operation);
            cutShort = true;
            // Dropping the rest of the queue keeps every later call returning false.
            head = tail;
            return false;
        }
        type = t;
        depth = d;
        return true;
    }

    // True once the walk ended at a bound rather than running out of types.
    bool endedAtBound() const { return cutShort; }

    // No duplicate check: a type reached by two paths is queued twice, which is why the visit
    // count is bounded.
    void push(RecordHandle type, uint32_t depth)
    {
        // The first 16 entries go into near and later ones into far. Positions keep counting
        // across both, and at() splits them the same way.
        if (tail < near.size())
            near[tail] = {type, depth};
        else
            far.push_back({type, depth});
        ++tail;
    }

private:
    using Step = std::pair<RecordHandle, uint32_t>;
    // Type questions are asked for every unit made or destroyed and most walks
    // are a few steps long: those stay off the heap.
    const Step& at(size_t i) const { return i < near.size() ? near[i] : far[i - near.size()]; }

    std::array<Step, 16> near;
    std::vector<Step> far;
    // head is the next entry to read and tail the next to write; entries are never removed.
    size_t head = 0, tail = 0;
    uint32_t limit;
    uint64_t visitLimit;
    uint64_t visits = 0;
    const char* operation; // null: the walk ends at a bound without a log line
    bool cutShort = false;
};

// The properties of every concrete type at or below `start`, in walk order,
// of the party or of none; the walk ends early when `visit` answers false.
template <typename Visit>
bool walkPropsOfType(const GameSession& s, RecordHandle start, uint32_t typeCount, uint32_t partyType,
                     const char* operation, Visit&& visit)
{
    // Each queued type with subtypes queues those subtypes at one level deeper. Only types without
    // subtypes give properties, filtered by party.
    DataBase& db = *s.database;
    TypeWalk walk(start, typeCount, operation);
    RecordHandle t;
    uint32_t depth;
    while (walk.next(t, depth)) {
        if (!t)
            continue;
        bool hasSubtypes = false;
        // A type with subtypes gives none of its own properties records, even if it has some.
        for (RecordHandle link : db.children(t, s.relations.superType2type)) {
            walk.push(db.getParent(link, s.relations.type2superType), depth + 1);
            hasSubtypes = true;
        }
        if (hasSubtypes)
            continue;
        for (RecordHandle p : db.children(t, s.relations.unitType2property)) {
            const uint32_t recordParty = readField(s.getRecordData(p), Fields::UnitProperties::PartyType);
            // Party 0 accepts every record, and a record of party 0 serves every party. When visit
            // answers false, the walk stops and counts as complete.
            if ((partyType == 0 || recordParty == 0 || recordParty == partyType) && !visit(p))
                return true;
        }
    }
    // True when the walk ran out of types, false when a bound cut it short.
    return !walk.endedAtBound();
}

} // namespace

// The properties visited in walk order, of the party or of none; the visit
// ends early when `visit` answers false.
template <typename Visit>
void GameSession::visitPropsOfType(RecordHandle start, uint32_t partyType, Visit&& visit) const
{
    // Uses the cached list when one exists. Otherwise it walks without the cache and logs if a
    // bound cuts the walk. A start of 0 visits nothing, because the walk skips a null type.
    const std::vector<RecordHandle>* props = start ? propsBelowType(start) : nullptr;
    if (!props) {
        walkPropsOfType(*this, start, recordCount(tables.UnitTypes), partyType, "getPropsFromType", visit);
        return;
    }
    // The cached list holds records of every party, so the party filter is applied here.
    for (RecordHandle p : *props) {
        const uint32_t recordParty = readField(getRecordData(p), Fields::UnitProperties::PartyType);
        if ((partyType == 0 || recordParty == 0 || recordParty == partyType) && !visit(p))
            return;
    }
}

// Two keys are equal only when the relations, each relation's link stamp and the type count all
// match.
template <size_t N>
GameSession::TypeLinksKey<N> GameSession::typeLinksKey(const std::array<uint32_t, N>& followed) const
{
    TypeLinksKey<N> key;
    key.relations = followed;
    for (size_t i = 0; i < N; ++i)
        key.stamps[i] = database->linkStamp(followed[i]);
    key.typeCount = recordCount(tables.UnitTypes);
    return key;
}

// Returns a cached list of the properties below the type, for all parties. A walk cut at a bound
// is cached as unwalkable and answers null, so later calls skip the walk.
const std::vector<RecordHandle>* GameSession::propsBelowType(RecordHandle unitType) const
{
    TypePropsCache& cache = typePropsCache;
    const auto key = typeLinksKey<3>({relations.superType2type, relations.type2superType, relations.unitType2property});
    const uint32_t typeCount = key.typeCount;
    if (!(cache.key == key)) {
        cache.byType.clear();
        cache.key = key;
    }
    // try_emplace adds an empty entry only the first time, so fresh tells whether this type still
    // needs its walk.
    auto [it, fresh] = cache.byType.try_emplace(unitType);
    bool& walkable = it->second.first;
    std::vector<RecordHandle>& props = it->second.second;
    if (fresh)
        walkable = walkPropsOfType(*this, unitType, typeCount, 0, nullptr, [&](RecordHandle p) {
            props.push_back(p);
            return true;
        });
    return walkable ? &props : nullptr;
}

// Keeps one answer per 16-bit key, including 0 for not found, with NotAsked marking keys not asked
// yet. The cache empties when the index or its stamp changes.
RecordHandle GameSession::findByU16Cached(KeyLookupCache& cache, uint32_t index, uint16_t key, uint32_t keyOffset) const
{
    constexpr RecordHandle NotAsked = ~RecordHandle(0);
    const uint64_t stamp = database->indexStamp(index);
    if (cache.stamp != stamp || cache.index != index) {
        cache.byKey.clear();
        cache.stamp = stamp;
        cache.index = index;
    }
    // The vector grows to key + 1 entries, so it holds at most 65536 entries.
    if (key >= cache.byKey.size())
        cache.byKey.resize(size_t(key) + 1, NotAsked);
    RecordHandle& answer = cache.byKey[key];
    // A key written into a record without going through the index leaves
    // the tree as it was: the record found must still carry the key.
    if (answer != NotAsked) {
        uint16_t held = 0;
        if (answer)
            std::memcpy(&held, static_cast<const uint8_t*>(getRecordData(answer)) + keyOffset, sizeof held);
        if (!answer || held == key)
            return answer;
    }
    // A zeroed 64-byte key record with the key at keyOffset; the key's two bytes must fit inside
    // it.
    uint8_t bytes[64] = {};
    std::memcpy(bytes + keyOffset, &key, sizeof key);
    answer = keyOffset == 42 ? database->findByU16KeyAt42(index, bytes) : database->findByU16Key(index, bytes);
    return answer;
}

RecordHandle GameSession::findUnitType(uint32_t type) const
{
    TraceScope scope("GameSession::findUnitType");
    if (!bound())
        return 0;
    // Ties the literal 16 below to the field layout, so moving the field stops the build.
    static_assert(Fields::UnitTypes::Type.info.offset == 16);
    return findByU16Cached(typeByNumber, indexes.Types_Type, uint16_t(type), 16);
}

// With after set, the type is ignored and the search goes on among the siblings that follow after.
// Otherwise the type is looked up in the index, without the cache, and its first record of the
// party is returned.
RecordHandle GameSession::getPropsIDFromType(uint32_t type, uint32_t partyType, RecordHandle after) const
{
    TraceScope scope("GameSession::getPropsIDFromType");
    if (!bound())
        return 0;
    if (after)
        return getPropsIDFromTypeID(0, partyType, after);
    TypeKey key(type);
    return getPropsIDFromTypeID(database->findFromU16Key(indexes.Types_Type, key.bytes), partyType, 0);
}

// Party 0 takes the first candidate as it is. Any other party needs an exact match, so here a
// party-less record does not serve a party, unlike in the walks.
RecordHandle GameSession::getPropsIDFromTypeID(RecordHandle unitType, uint32_t partyType, RecordHandle after) const
{
    TraceScope scope("GameSession::getPropsIDFromTypeID");
    if (!bound())
        return 0;
    RecordHandle candidate = after ? database->nextChild(after, relations.unitType2property)
                                   : (unitType ? database->firstChild(unitType, relations.unitType2property) : 0);
    if (partyType == 0)
        return candidate;
    for (; candidate; candidate = database->nextChild(candidate, relations.unitType2property))
        if (readField(getRecordData(candidate), Fields::UnitProperties::PartyType) == partyType)
            return candidate;
    return 0;
}

std::string GameSession::getNameOfType(uint32_t type, RecordHandle /*player*/) const
{
    TraceScope scope("GameSession::getNameOfType");
    RecordHandle properties = getPropsIDFromType(type, 0, 0);
    // Looks for a record of any party; the player argument plays no part.
    return properties ? readText(getRecordData(properties), Fields::UnitProperties::Name) : "Unknown";
}

// Appends the records of the type's concrete subtypes. The result says whether out is non-empty,
// which includes anything it held before.
bool GameSession::getPropsFromType(std::list<uint32_t>& out, uint32_t type, uint32_t partyType) const
{
    TraceScope scope("GameSession::getPropsFromType");
    if (!bound())
        return !out.empty();
    visitPropsOfType(findUnitType(type), partyType, [&](RecordHandle p) {
        out.push_back(p);
        return true;
    });
    return !out.empty();
}

int GameSession::getTechlevel(RecordHandle player) const
{
    TraceScope scope("GameSession::getTechlevel");
    // Asked for each event of a unit: whether the player owns one unit of the
    // level's types is enough, without listing them.
    if (!player || !bound())
        return 1;
    const uint32_t partyType = getPartyTypeOfPlayer(player);
    auto owns = [&](uint32_t type) {
        bool found = false;
        // Returning false on the first owned record ends the visit early.
        visitPropsOfType(findUnitType(type), partyType, [&](RecordHandle p) { return !(found = playerOwns(player, p)); });
        return found;
    };
    // Level 3 is tested first, so a player owning both markers is at level 3.
    if (owns(types::LevelThree))
        return 3;
    if (owns(types::LevelTwo))
        return 2;
    return 1;
}

bool GameSession::getPropsFromTypeForPlayer(std::list<uint32_t>& out, uint32_t type, RecordHandle player) const
{
    TraceScope scope("GameSession::getPropsFromTypeForPlayer");
    if (!player)
        return false;
    return getPropsFromType(out, type, getPartyTypeOfPlayer(player));
}

// A type counts as abstract when it has no properties record. When both kind flags are equal,
// every subtype is listed; otherwise only subtypes of the asked kind. The start type itself is
// listed only when it is concrete and abstractKind is false.
bool GameSession::getTypesFromSupertype(std::list<uint32_t>& out, uint32_t type, bool abstractKind,
                                        bool concreteKind) const
{
    TraceScope scope("GameSession::getTypesFromSupertype");
    const RecordHandle start = findUnitType(type);
    if (!start)
        return !out.empty();
    auto isAbstract = [&](RecordHandle t) { return database->firstChild(t, relations.unitType2property) == 0; };
    if (!abstractKind && !isAbstract(start))
        out.push_back(type);
    TypeWalk walk(start, recordCount(tables.UnitTypes), "getTypesFromSupertype");
    RecordHandle t;
    uint32_t depth;
    while (walk.next(t, depth)) {
        for (RecordHandle link : database->children(t, relations.superType2type)) {
            const RecordHandle member = database->getParent(link, relations.type2superType);
            if (!member)
                continue;
            if (abstractKind == concreteKind || isAbstract(member) == abstractKind)
                out.push_back(readField(getRecordData(member), Fields::UnitTypes::Type));
            // Every member is queued whether listed or not, so types below a skipped one are still
            // reached. A type under two supertypes is listed twice.
            walk.push(member, depth + 1);
        }
    }
    return !out.empty();
}

// The sorted, duplicate-free set of every supertype reachable upward. A one-entry memo answers
// repeated asks for the same type without a map lookup.
const GameSession::SupertypeCache::Reached& GameSession::supertypesReached(RecordHandle unitType) const
{
    SupertypeCache& cache = supertypeCache;
    const uint32_t typeRelation = relations.type2superType, superRelation = relations.superType2type;
    const auto key = typeLinksKey<2>({typeRelation, superRelation});
    const uint32_t typeCount = key.typeCount;
    if (!(cache.key == key)) {
        cache.byType.clear();
        cache.key = key;
        cache.last = nullptr;
    }
    if (cache.last && cache.lastType == unitType)
        return *cache.last;
    auto [it, fresh] = cache.byType.try_emplace(unitType);
    SupertypeCache::Reached& reached = it->second;
    // Entries of an unordered map stay where they are until erased.
    cache.lastType = unitType;
    cache.last = &reached;
    if (!fresh)
        return reached;
    // The whole walk under TypeWalk's bounds but without its log line: a walk
    // that stays inside them reaches the same types as any shorter one.
    const uint64_t visitLimit = (uint64_t(typeCount) + 1) * (typeCount + 1);
    std::vector<std::pair<RecordHandle, uint32_t>> queue{{unitType, 0}};
    reached.walkable = true;
    for (size_t i = 0; i < queue.size(); ++i) {
        const auto [t, depth] = queue[i];
        // i + 1 counts visits. A bound marks the entry unwalkable with no types, and that result
        // stays cached for later calls.
        if (depth > typeCount || i + 1 > visitLimit) {
            reached.walkable = false;
            reached.types.clear();
            return reached;
        }
        for (RecordHandle link : database->children(t, typeRelation)) {
            const RecordHandle super = database->getParent(link, superRelation);
            if (!super)
                continue;
            reached.types.push_back(super);
            queue.emplace_back(super, depth + 1);
        }
    }
    // Different paths can reach the same supertype; sorting by handle lets unique drop the
    // repeats.
    std::sort(reached.types.begin(), reached.types.end());
    reached.types.erase(std::unique(reached.types.begin(), reached.types.end()), reached.types.end());
    return reached;
}

// Checks the type's own number, then its cached supertypes. It falls back to a logged walk only
// when the cache could not finish.
bool GameSession::isTypeOfType(RecordHandle unitType, uint32_t type) const
{
    TraceScope scope("GameSession::isTypeOfType");
    if (!bound() || !unitType)
        return false;
    if (readField(getRecordData(unitType), Fields::UnitTypes::Type) == type)
        return true;
    const SupertypeCache::Reached& reached = supertypesReached(unitType);
    if (reached.walkable) {
        for (RecordHandle super : reached.types)
            if (readField(getRecordData(super), Fields::UnitTypes::Type) == type)
                return true;
        return false;
    }
    return isTypeOfTypeWalked(unitType, type);
}

// Bit i is set when the type or any of its supertypes has the number at position i in types.
// Example: {A, B, C} for a subtype of B gives 2. More than 32 numbers, or an unwalkable graph,
// gives no answer; an unbound session or a null type gives 0.
std::optional<uint32_t> GameSession::typesOfType(RecordHandle unitType, std::initializer_list<uint32_t> types) const
{
    TraceScope scope("GameSession::typesOfType");
    if (types.size() > 32)
        return std::nullopt;
    if (!bound() || !unitType)
        return 0;
    const SupertypeCache::Reached& reached = supertypesReached(unitType);
    if (!reached.walkable)
        return std::nullopt;
    uint32_t answers = 0;
    auto answer = [&](RecordHandle t) {
        const uint32_t number = readField(getRecordData(t), Fields::UnitTypes::Type);
        uint32_t bit = 1;
        for (uint32_t type : types) {
            if (number == type)
                answers |= bit;
            bit <<= 1;
        }
    };
    answer(unitType);
    for (RecordHandle super : reached.types)
        answer(super);
    return answers;
}

// A bounded upward walk that stops at the first match. When a bound ends the walk, it logs and
// answers false.
bool GameSession::isTypeOfTypeWalked(RecordHandle unitType, uint32_t type) const
{
    if (!bound() || !unitType)
        return false;
    if (readField(getRecordData(unitType), Fields::UnitTypes::Type) == type)
        return true;
    TypeWalk walk(unitType, recordCount(tables.UnitTypes), "isTypeOfType");
    RecordHandle t;
    uint32_t depth;
    while (walk.next(t, depth)) {
        for (RecordHandle link : database->children(t, relations.type2superType)) {
            const RecordHandle super = database->getParent(link, relations.superType2type);
            if (!super)
                continue;
            if (readField(getRecordData(super), Fields::UnitTypes::Type) == type)
                return true;
            walk.push(super, depth + 1);
        }
    }
    return false;
}
