#include "game/savegame/GameEntries.h"

#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "functional/framework/Log.h"
#include "game/gfx/GfxMgr.h"
#include "game/session/GameSession.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t KnightType = 1009;
constexpr uint32_t WaterSupertype = 10;
constexpr uint16_t SpouseType = 73;
constexpr uint32_t WaterCellFlag = 0x100;
constexpr uint32_t NoWaterResourceBit = 0x40000000;
constexpr uint32_t MineFootprintBit = 0x80000000;
constexpr uint8_t MaxByteCount = 255;

DataBase& db(GameSession& s)
{
    return *s.database;
}

RecordHandle propertiesOf(GameSession& s, RecordHandle unit)
{
    return unit ? db(s).getParent(unit, s.relations.Property2Unit) : 0;
}

uint16_t typeIdOf(GameSession& s, RecordHandle properties)
{
    return properties ? readField(s.getRecordData(properties), Fields::UnitProperties::TypeId) : 0;
}

uint8_t unitClassOf(GameSession& s, RecordHandle properties)
{
    return properties ? readField(s.getRecordData(properties), Fields::UnitProperties::UnitClass) : 0;
}

bool isOfType(GameSession& s, RecordHandle properties, uint32_t type)
{
    const RecordHandle unitType = properties ? db(s).getParent(properties, s.relations.unitType2property) : 0;
    return unitType && s.isTypeOfType(unitType, type);
}

// The children of a parent in a relation, in list order.
std::vector<RecordHandle> childrenOf(GameSession& s, RecordHandle parent, uint32_t relation)
{
    std::vector<RecordHandle> out;
    for (RecordHandle c = db(s).firstChild(parent, relation); c; c = db(s).nextChild(c, relation))
        out.push_back(c);
    return out;
}

std::vector<RecordHandle> recordsOf(GameSession& s, uint32_t table)
{
    std::vector<RecordHandle> out;
    for (RecordHandle r = db(s).firstRecord(table); r; r = db(s).nextRecord(table, r))
        out.push_back(r);
    return out;
}

// A one-byte count; the data model keeps these small, more are not written.
uint8_t byteCount(size_t n, const char* what)
{
    if (n > MaxByteCount)
        logPrintf("GameSession::save: %zu %s, only %u saved\n", n, what, unsigned(MaxByteCount));
    return uint8_t(std::min<size_t>(n, MaxByteCount));
}

// The first object of a cell's list whose class is mine cavern; 0 for none.
ObjectId cavernAt(GameSession& s, uint32_t x, uint32_t y)
{
    const Point<int> cell { int(x), int(y) };
    if (x >= s.mapStore.getWidth() || y >= s.mapStore.getHeight())
        return 0;
    for (uint32_t link = s.mapStore.getCellValue(cell); link < MapStore::ListEnd; link = s.mapStore.getLink(link).next) {
        const ObjectId id = s.mapStore.getLink(link).objectId;
        const ObjectEntry* entry = s.mapStore.getObject(id);
        if (entry && ((entry->typeId >> 16) & 0xF) == Fields::UnitClasses::MineCavern)
            return id;
    }
    return 0;
}

void markMineFootprint(GameSession& s, const ObjectEntry& cavern, int x, int y)
{
    const RecordHandle properties = cavern.recordHandle;
    const bool variant = properties
        && (readField(s.getRecordData(properties), Fields::UnitProperties::Flags) & Fields::UnitProperties::MineVariantBit);
    const int x0 = variant ? x - 3 : x + 1, x1 = variant ? x : x + 5;
    const int y0 = variant ? y + 1 : y - 3, y1 = variant ? y + 5 : y;
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx) {
            const Point<int> cell { cx, cy };
            if (!s.mapStore.isInside(cell))
                continue;
            const uint32_t word = s.mapStore.getTerrainAt(cell);
            s.mapStore.setTerrainAt(cell, (word & 0x0FFFFFFF) | MineFootprintBit);
        }
}

} // namespace

RecordHandle translateUnitId(const UnitIdMap& units, ObjectId savedId)
{
    auto it = units.find(savedId);
    return it == units.end() ? 0 : it->second;
}

void writeMineEntry(GameSession& session, EntryWriter& out)
{
    out.u16(GameEntryLimits::MineVersion);
    for (const auto& [id, amount] : session.mineCavernAmounts) {
        const ObjectEntry* entry = session.mapStore.getObject(id);
        if (!entry)
            continue;
        out.u32(entry->x);
        out.u32(entry->y);
        out.s32(amount);
    }
}

void readMineEntry(GameSession& session, EntryReader& in)
{
    uint16_t version = 0;
    if (!in.u16(version))
        return;
    if (version == GameEntryLimits::MineVersion) {
        for (;;) {
            uint32_t x = 0, y = 0;
            int32_t amount = 0;
            // A record whose amount is cut off is dropped.
            if (!in.u32(x) || !in.u32(y) || !in.s32(amount))
                return;
            const ObjectId id = cavernAt(session, x, y);
            const ObjectEntry* cavern = id ? session.mapStore.getObject(id) : nullptr;
            if (!cavern)
                continue;
            session.setMineCavernResAmount(id, amount);
            markMineFootprint(session, *cavern, int(x), int(y));
        }
    }
    if (version == 0 || version == 1) {
        uint16_t count = 0;
        if (!in.u16(count))
            return;
        for (uint16_t i = 0; i < count; ++i) {
            ObjectId id = 0;
            int32_t amount = 0;
            if (version == 0) {
                if (!in.u32(id) || !in.s32(amount))
                    return;
            } else {
                uint32_t x = 0, y = 0;
                if (!in.u32(x) || !in.u32(y) || !in.s32(amount))
                    return;
                id = cavernAt(session, x, y);
            }
            if (id && session.mapStore.getObject(id))
                session.setMineCavernResAmount(id, amount);
        }
        return;
    }
    logPrintf("wrong version of the minecavern-resource-map\n");
}

void writeDiplEntry(GameSession& session, EntryWriter& out)
{
    std::vector<uint8_t> triples;
    for (RecordHandle r : recordsOf(session, session.tables.DiplRel)) {
        const PlayerId who = session.getPlayerId(db(session).getParent(r, session.relations.pl2diplRelWho));
        const PlayerId whom = session.getPlayerId(db(session).getParent(r, session.relations.pl2diplRelWhom));
        const uint32_t value = readField(session.getRecordData(r), Fields::DiplRel::RelationValue);
        if (who < 4 || who > 11 || whom < 4 || whom > 11 || who == whom) {
            logPrintf("GameSession::save 'dipl': relation of players %d and %d not saved\n", int(who), int(whom));
            continue;
        }
        if (triples.size() / 3 == GameEntryLimits::DiplomacyRecords) {
            logPrintf("GameSession::save 'dipl': more than %u relations, the rest not saved\n",
                      GameEntryLimits::DiplomacyRecords);
            break;
        }
        triples.insert(triples.end(), { uint8_t(who), uint8_t(whom), uint8_t(value) });
    }
    out.u8(uint8_t(triples.size() / 3));
    out.bytes(triples.data(), uint32_t(triples.size()));
}

void readDiplEntry(GameSession& session, EntryReader& in)
{
    uint8_t count = 0;
    if (!in.u8(count))
        return;
    if (count > GameEntryLimits::DiplomacyRecords) {
        logPrintf("'dipl': %u relations, only %u read\n", unsigned(count), GameEntryLimits::DiplomacyRecords);
        count = GameEntryLimits::DiplomacyRecords;
    }
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t t[3];
        if (!in.bytes(t, 3))
            return;
        session.changeRelation(t[0], t[1], t[2]);
    }
}

void writeEresEntry(GameSession& session, EntryWriter& out)
{
    MapStore& map = session.mapStore;
    for (uint32_t y = 0; y < map.getHeight(); ++y)
        for (uint32_t x = 0; x < map.getWidth(); ++x)
            for (uint32_t link = map.getCellValue({ int(x), int(y) }); link < MapStore::ListEnd;
                 link = map.getLink(link).next) {
                const ObjectId id = map.getLink(link).objectId;
                const ObjectEntry* entry = map.getObject(id);
                if (!entry || objectOwner(id) != ResourcePlayer || entry->x != x || entry->y != y)
                    continue;
                out.u8(uint8_t(x));
                out.u8(uint8_t(y));
                out.u16(uint16_t(entry->typeId));
            }
}

void readEresEntry(GameSession& session, EntryReader& in)
{
    for (;;) {
        uint8_t x = 0, y = 0;
        uint16_t typeId = 0;
        if (!in.u8(x) || !in.u8(y) || !in.u16(typeId))
            return;
        const RecordHandle properties = session.findUnitTypeRecord(typeId);
        if (!properties || !session.gfxMgr || !session.gfxMgr->getGroup(uint32_t(typeId) << 22))
            continue;
        const Point<int> cell { x, y };
        if (unitClassOf(session, properties) == Fields::UnitClasses::Animal) {
            session.newUnit(AnimalPlayer, properties, cell, 0, 0);
            continue;
        }
        if (isOfType(session, properties, WaterSupertype)) {
            const bool inside = session.mapStore.isInside(cell);
            if (inside && (session.mapStore.getTerrainAt(cell) & NoWaterResourceBit))
                continue;
            if (!session.isAreaBlocked(cell, { 1, 1 }, WaterCellFlag))
                continue;
        }
        session.newUnit(ResourcePlayer, properties, cell, 0, 0);
    }
}

void writeEuniEntry(GameSession& session, EntryWriter& out)
{
    const std::vector<RecordHandle> units = recordsOf(session, session.tables.Units);
    out.u32(uint32_t(units.size()));
    for (RecordHandle unit : units) {
        const ObjectId id = session.getUnitsObjectId(unit);
        if (db(session).getParent(unit, session.relations.Master2Unit) || objectOwner(id) == ResourcePlayer)
            continue;
        Point<int> cell;
        session.getUnitsPosition(cell, unit);
        const std::vector<RecordHandle> subs = childrenOf(session, unit, session.relations.Master2Unit);
        const uint8_t k = byteCount(subs.size(), "sub-units of one unit");
        out.u8(uint8_t(cell.x));
        out.u8(uint8_t(cell.y));
        out.u32(id);
        out.u16(typeIdOf(session, propertiesOf(session, unit)));
        out.u8(k);
        for (size_t i = 0; i < k; ++i) {
            out.u32(session.getUnitsObjectId(subs[i]));
            out.u16(typeIdOf(session, propertiesOf(session, subs[i])));
        }
    }
}

void readEuniEntry(GameSession& session, EntryReader& in, UnitIdMap& units, const KnightFound& knight)
{
    uint32_t n = 0;
    if (!in.u32(n))
        return;
    uint32_t skippedSubUnits = 0;
    for (uint32_t c = 0; c < n && !in.failed();) {
        uint8_t x = 0, y = 0, k = 0;
        uint32_t savedId = 0;
        uint16_t typeId = 0;
        const bool read = in.u8(x) && in.u8(y) && in.u32(savedId) && in.u16(typeId) && in.u8(k);
        const RecordHandle properties = read ? session.findUnitTypeRecord(typeId) : 0;
        ++c;
        if (!read || !properties || savedId == 0) {
            logPrintf("euni: skipping an invalid unit (0)..\n");
            // Its sub-units still follow in the entry.
            for (uint8_t i = 0; read && i < k && c < n; ++i, ++c)
                in.skip(6);
            continue;
        }
        const PlayerId owner = PlayerId(objectOwner(savedId));
        const Point<int> cell { x, y };
        if (owner != RobberPlayer && isOfType(session, properties, KnightType)) {
            const RecordHandle made = session.newUnit(owner, properties, cell, 0, 0);
            units[savedId] = made;
            if (made && knight)
                knight(savedId, made, x, y);
            logPrintf("was a knight, the last unit, or an error-unit\n");
            for (uint8_t i = 0; i < k && c < n; ++i, ++c)
                in.skip(6);
            continue;
        }
        const uint32_t flag = unitClassOf(session, properties) == Fields::UnitClasses::Building ? 1 : 0;
        const RecordHandle parent = session.newUnit(owner, properties, cell, flag, 0);
        units[savedId] = parent;
        for (uint8_t i = 0; i < k && c < n; ++i, ++c) {
            uint32_t subId = 0;
            uint16_t subType = 0;
            if (!in.u32(subId) || !in.u16(subType)) {
                ++skippedSubUnits;
                break;
            }
            const RecordHandle subProperties = session.findUnitTypeRecord(subType);
            if (!parent || !subProperties || subId == 0) {
                ++skippedSubUnits;
                continue;
            }
            units[subId] = session.newUnit(PlayerId(objectOwner(subId)), subProperties, parent, 0, 0);
        }
    }
    if (skippedSubUnits > 0)
        logPrintf("euni: %u sub-units skipped (cut short, unknown type or no parent)\n", skippedSubUnits);
}

void writeEfamEntry(GameSession& session, EntryWriter& out)
{
    const std::vector<RecordHandle> families = recordsOf(session, session.tables.Families);
    out.u32(uint32_t(families.size()));
    for (RecordHandle family : families) {
        const std::vector<RecordHandle> members = childrenOf(session, family, session.relations.family2unit);
        const RecordHandle dwelling = db(session).getParent(family, session.relations.dwelling2family);
        out.u32(dwelling && !members.empty() ? session.getUnitsObjectId(dwelling) : 0);
        const uint8_t k = byteCount(members.size(), "members of one family");
        out.u8(k);
        for (size_t i = 0; i < k; ++i)
            out.u32(session.getUnitsObjectId(members[i]));
    }
}

void readEfamEntry(GameSession& session, EntryReader& in, const UnitIdMap& units)
{
    uint32_t count = 0;
    if (!in.u32(count))
        return;
    for (uint32_t f = 0; f < count; ++f) {
        uint32_t dwellingId = 0;
        uint8_t k = 0;
        if (!in.u32(dwellingId) || !in.u8(k))
            return;
        std::vector<ObjectId> memberIds(k);
        for (ObjectId& id : memberIds)
            if (!in.u32(id))
                return; // only complete records are used
        const RecordHandle dwelling = translateUnitId(units, dwellingId);
        RecordHandle head = 0, family = 0, spouse = 0;
        for (uint8_t i = 0; i < k; ++i) {
            const RecordHandle member = translateUnitId(units, memberIds[i]);
            if (i == 0) {
                head = member;
                family = head ? db(session).getParent(head, session.relations.family2unit) : 0;
                // Units are made without a family: the head's comes from here.
                if (head && !family) {
                    family = db(session).newRecord(session.tables.Families);
                    session.setUnitsFamily(family, head);
                }
                continue;
            }
            if (!member)
                continue;
            session.setUnitsFamily(family, member);
            if (typeIdOf(session, propertiesOf(session, member)) == SpouseType)
                spouse = member;
        }
        if (!head)
            continue;
        if (dwelling)
            session.setUnitsDwelling(head, dwelling, true);
        if (spouse)
            session.marry(head, spouse);
    }
}

void writeEstoEntry(GameSession& session, EntryWriter& out)
{
    struct Record {
        ObjectId unit;
        uint16_t type;
        uint8_t amount;
    };
    std::vector<Record> records;
    for (RecordHandle store : recordsOf(session, session.tables.Storages)) {
        const RecordHandle unit = db(session).getParent(store, session.relations.unit2storage);
        const RecordHandle resource = db(session).getParent(store, session.relations.property2storage);
        const ObjectId unitId = unit ? session.getUnitsObjectId(unit) : 0;
        if (!resource) {
            logPrintf("***GameSession::save 'esto' ... res == 0\n");
            records.push_back({ unitId, 0, 0 });
            continue;
        }
        // Amounts above a byte go as several records the reader adds up.
        uint32_t amount = readField(session.getRecordData(store), Fields::Storages::Amount);
        const uint16_t type = typeIdOf(session, resource);
        do {
            const uint32_t part = std::min(amount, GameEntryLimits::MaxStoreRecordAmount);
            records.push_back({ unitId, type, uint8_t(part) });
            amount -= part;
        } while (amount > 0);
    }
    out.u32(uint32_t(records.size()));
    for (const Record& r : records) {
        out.u32(r.unit);
        out.u16(r.type);
        out.u8(r.amount);
    }
}

void readEstoEntry(GameSession& session, EntryReader& in, const UnitIdMap& units)
{
    uint32_t count = 0;
    if (!in.u32(count))
        return;
    uint32_t unknown = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t unitId = 0;
        uint16_t type = 0;
        uint8_t amount = 0;
        if (!in.u32(unitId) || !in.u16(type) || !in.u8(amount))
            break;
        const RecordHandle unit = translateUnitId(units, unitId);
        if (!unit)
            continue;
        const RecordHandle resource = session.findUnitTypeRecord(type);
        if (!resource) {
            ++unknown;
            continue;
        }
        session.addResourceToUnit(unit, resource, amount);
    }
    if (unknown > 0)
        logPrintf("esto: %u stores of unknown resource types skipped\n", unknown);
}

void writeWorkEntry(GameSession& session, EntryWriter& out)
{
    for (RecordHandle employer : recordsOf(session, session.tables.Units)) {
        const std::vector<RecordHandle> workers = childrenOf(session, employer, session.relations.Employer2Unit);
        if (workers.empty())
            continue;
        const uint8_t k = byteCount(workers.size(), "employees of one employer");
        out.u32(session.getUnitsObjectId(employer));
        out.u8(k);
        for (size_t i = 0; i < k; ++i)
            out.u32(session.getUnitsObjectId(workers[i]));
    }
}

void readWorkEntry(GameSession& session, EntryReader& in, const UnitIdMap& units, uint32_t headerVersion)
{
    for (;;) {
        uint32_t employerId = 0;
        if (!in.u32(employerId))
            return;
        const RecordHandle employer = translateUnitId(units, employerId);
        if (headerVersion < GameEntryLimits::OldWorkVersion) {
            uint32_t workerId = 0;
            if (!in.u32(workerId))
                return;
            const RecordHandle worker = translateUnitId(units, workerId);
            if (worker && employer)
                session.setUnitsEmployer(worker, employer, true);
            continue;
        }
        uint8_t k = 0;
        if (!in.u8(k))
            return;
        std::vector<ObjectId> workerIds(k);
        for (ObjectId& id : workerIds)
            if (!in.u32(id))
                return;
        const bool employs = employer && unitClassOf(session, propertiesOf(session, employer)) == Fields::UnitClasses::Building;
        for (ObjectId id : workerIds) {
            const RecordHandle worker = translateUnitId(units, id);
            if (employs && worker && unitClassOf(session, propertiesOf(session, worker)) == Fields::UnitClasses::Person)
                session.setUnitsEmployer(worker, employer, true);
        }
    }
}
