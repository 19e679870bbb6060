// What the game entries' readers and writers ask of the session's records.
#pragma once

#include "functional/framework/Log.h"
#include "game/session/GameSession.h"

#include <algorithm>
#include <vector>

namespace EntryRecords {

constexpr uint8_t MaxByteCount = 255;

inline DataBase& db(GameSession& s)
{
    return *s.database;
}

inline RecordHandle propertiesOf(GameSession& s, RecordHandle unit)
{
    return unit ? db(s).getParent(unit, s.relations.Property2Unit) : 0;
}

inline uint16_t typeIdOf(GameSession& s, RecordHandle properties)
{
    return properties ? readField(s.getRecordData(properties), Fields::UnitProperties::TypeId) : 0;
}

inline uint8_t unitClassOf(GameSession& s, RecordHandle properties)
{
    return properties ? readField(s.getRecordData(properties), Fields::UnitProperties::UnitClass) : 0;
}

inline bool isOfType(GameSession& s, RecordHandle properties, uint32_t type)
{
    const RecordHandle unitType = properties ? db(s).getParent(properties, s.relations.unitType2property) : 0;
    return unitType && s.isTypeOfType(unitType, type);
}

// The children of a parent in a relation, in list order.
inline std::vector<RecordHandle> childrenOf(GameSession& s, RecordHandle parent, uint32_t relation)
{
    std::vector<RecordHandle> out;
    for (RecordHandle c = db(s).firstChild(parent, relation); c; c = db(s).nextChild(c, relation))
        out.push_back(c);
    return out;
}

inline std::vector<RecordHandle> recordsOf(GameSession& s, uint32_t table)
{
    std::vector<RecordHandle> out;
    for (RecordHandle r = db(s).firstRecord(table); r; r = db(s).nextRecord(table, r))
        out.push_back(r);
    return out;
}

// A one-byte count; the data model keeps these small, more are not written.
inline uint8_t byteCount(size_t n, const char* what)
{
    if (n > MaxByteCount)
        logPrintf("GameSession::save: %zu %s, only %u saved\n", n, what, unsigned(MaxByteCount));
    return uint8_t(std::min<size_t>(n, MaxByteCount));
}


} // namespace EntryRecords
