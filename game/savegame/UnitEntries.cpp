// The entries of the units: 'euni' with their sub-units, the families
// 'efam', the stores 'esto' and the employments 'work'.
#include "game/savegame/GameEntries.h"

#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "game/savegame/EntryRecords.h"

#include <array>

namespace {

using namespace EntryRecords;

} // namespace

// The count written is the size of the whole Units table with sub-units included. Sub-units are
// written inside their master's record, not as records of their own, and units of ResourcePlayer
// are left out. Each record holds x and y as one byte each, then the id, the type, a sub-unit
// count k, and k pairs of id and type of six bytes each.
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

// Rebuilds units from 'euni' and fills units with each saved id and its new record, which is 0
// where making failed, for the later readers. The counter c counts each unit and each sub-unit
// against n. So with n = 5, a unit with two sub-units followed by two units without sub-units ends
// the loop after three records. The loop also stops once the reader has failed.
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
        // This record makes no unit when its head did not read, its type is unknown or its id is
        // 0. When the head did read, its k sub-unit records are still skipped so that the next
        // record lines up.
        if (!read || !properties || savedId == 0) {
            logPrintf("euni: skipping an invalid unit (0)..\n");
            // Its sub-units still follow in the entry.
            for (uint8_t i = 0; read && i < k && c < n; ++i, ++c)
                in.skip(6);
            continue;
        }
        const PlayerId owner = PlayerId(objectOwner(savedId));
        const Point<int> cell { x, y };
        // Knights other than the robbers' are made alone and passed to the callback with their
        // saved id and cell. Their sub-units are skipped rather than re-created.
        if (owner != RobberPlayer && isOfType(session, properties, supertypes::Knights)) {
            const RecordHandle made = session.newUnit(owner, properties, cell, 0, 0);
            units[savedId] = made;
            if (made && knight)
                knight(savedId, made, x, y);
            logPrintf("was a knight, the last unit, or an error-unit\n");
            for (uint8_t i = 0; i < k && c < n; ++i, ++c)
                in.skip(6);
            continue;
        }
        // Buildings are made with flag 1 and all other units with 0.
        const uint32_t flag = unitClassOf(session, properties) == Fields::UnitClasses::Building ? 1 : 0;
        const RecordHandle parent = session.newUnit(owner, properties, cell, flag, 0);
        units[savedId] = parent;
        for (uint8_t i = 0; i < k && c < n; ++i, ++c) {
            uint32_t subId = 0;
            uint16_t subType = 0;
            // A sub-unit record that is cut short ends this unit's sub-units, and the outer loop
            // then stops on the failed reader.
            if (!in.u32(subId) || !in.u16(subType)) {
                ++skippedSubUnits;
                break;
            }
            const RecordHandle subProperties = session.findUnitTypeRecord(subType);
            if (!parent || !subProperties || subId == 0) {
                ++skippedSubUnits;
                continue;
            }
            // Sub-units are placed in their parent rather than at a cell, and they take their
            // owner from their own saved id.
            units[subId] = session.newUnit(PlayerId(objectOwner(subId)), subProperties, parent, 0, 0);
        }
    }
    if (skippedSubUnits > 0)
        logPrintf("euni: %u sub-units skipped (cut short, unknown type or no parent)\n", skippedSubUnits);
}

// There is one record per family: the dwelling's id, which is 0 without a dwelling or without
// members, then the member count and the members' ids. The reader takes the first member as the
// head.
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
    // Each record is read whole into memberIds before anything is applied, so an entry that is cut
    // short ends the families at the last whole record.
    for (uint32_t f = 0; f < count; ++f) {
        uint32_t dwellingId = 0;
        uint8_t k = 0;
        if (!in.u32(dwellingId) || !in.u8(k))
            return;
        // The count is a byte, so the ids fit on the stack.
        std::array<ObjectId, 255> memberIds;
        for (uint8_t i = 0; i < k; ++i)
            if (!in.u32(memberIds[i]))
                return; // only complete records are used
        const RecordHandle dwelling = translateUnitId(units, dwellingId);
        RecordHandle head = 0, family = 0, spouse = 0;
        for (uint8_t i = 0; i < k; ++i) {
            const RecordHandle member = translateUnitId(units, memberIds[i]);
            // Families are rebuilt around the head. The head's family, made new if the head has
            // none, takes in the other members, and the last member of type Spouse is married to
            // the head.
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
            if (typeIdOf(session, propertiesOf(session, member)) == types::Spouse)
                spouse = member;
        }
        // Without a head that was found, neither the dwelling nor the marriage is set.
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
    // The records are gathered first because their count is written before them.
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
        // Even an amount of 0 writes one record. With m as MaxStoreRecordAmount, an amount of 2m +
        // 5 goes as m, m and 5.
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
        // Stores of units that were not re-created are dropped without being counted.
        // addResourceToUnit adds, so the parts of a split amount sum up again.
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

// The entry has no count. Records of an employer id, a worker count and the worker ids follow
// until its end, and employers without workers are left out.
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
    // Records are read until the reader fails at the end of the entry. Before OldWorkVersion, each
    // record is a single employer id and a single worker id.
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
        std::array<ObjectId, 255> workerIds;
        for (uint8_t i = 0; i < k; ++i)
            if (!in.u32(workerIds[i]))
                return;
        // In the newer layout only a building employs, and only persons are bound to it. All the
        // ids of a record are read before any of them is applied.
        const bool employs = employer && unitClassOf(session, propertiesOf(session, employer)) == Fields::UnitClasses::Building;
        for (uint8_t i = 0; i < k; ++i) {
            const RecordHandle worker = translateUnitId(units, workerIds[i]);
            if (employs && worker && unitClassOf(session, propertiesOf(session, worker)) == Fields::UnitClasses::Person)
                session.setUnitsEmployer(worker, employer, true);
        }
    }
}
