// The entries of the map's objects: the caverns' amounts 'mine', the
// diplomacy 'dipl' and the resources and animals 'eres'.
#include "game/savegame/GameEntries.h"

#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "functional/framework/Log.h"
#include "game/gfx/GfxMgr.h"
#include "game/savegame/EntryRecords.h"

namespace {

using namespace EntryRecords;

// Passed to isAreaBlocked when fish grounds are placed.
constexpr uint32_t WaterCellFlag = 0x100;
// A terrain-word bit that stops fish grounds from being placed on the cell.
constexpr uint32_t NoWaterResourceBit = 0x40000000;
// The top terrain-word bit, set under a cavern's footprint; markMineFootprint clears the top four
// bits before setting it.
constexpr uint32_t MineFootprintBit = 0x80000000;

// The first object of a cell's list whose class is mine cavern; 0 for none.
ObjectId cavernAt(GameSession& s, uint32_t x, uint32_t y)
{
    const Point<int> cell { int(x), int(y) };
    // The coordinates are unsigned, so this one check keeps the cell inside the map.
    if (x >= s.mapStore.getWidth() || y >= s.mapStore.getHeight())
        return 0;
    for (uint32_t link = s.mapStore.getCellValue(cell); link < MapStore::ListEnd; link = s.mapStore.getLink(link).next) {
        const ObjectId id = s.mapStore.getLink(link).objectId;
        const ObjectEntry* entry = s.mapStore.getObject(id);
        // The unit class sits in bits 16 to 19 of the object's typeId.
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
    // A plain cavern marks five columns to the right of its cell by the four rows ending at its
    // row. The variant marks the four columns ending at its column by five rows below it. A plain
    // cavern at (10,10) marks x 11..15, y 7..10.
    const int x0 = variant ? x - 3 : x + 1, x1 = variant ? x : x + 5;
    const int y0 = variant ? y + 1 : y - 3, y1 = variant ? y + 5 : y;
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx) {
            const Point<int> cell { cx, cy };
            if (!s.mapStore.isInside(cell))
                continue;
            const uint32_t word = s.mapStore.getTerrainAt(cell);
            // Keeps the low 28 bits of the word and sets the footprint bit; cells outside the map
            // are skipped.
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
    // Version 2 records are x, y and amount with no count, so the reader reads until the entry
    // ends.
    out.u16(GameEntryLimits::MineVersion);
    for (const auto& [id, amount] : session.mineCavernAmounts) {
        const ObjectEntry* entry = session.mapStore.getObject(id);
        // Amounts of caverns whose object is gone are not written.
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
            // The cavern is looked up by the saved cell. A record whose cell holds no cavern is
            // skipped, and reading goes on.
            const ObjectId id = cavernAt(session, x, y);
            const ObjectEntry* cavern = id ? session.mapStore.getObject(id) : nullptr;
            if (!cavern)
                continue;
            session.setMineCavernResAmount(id, amount);
            // Only version 2 marks the footprint.
            markMineFootprint(session, *cavern, int(x), int(y));
        }
    }
    // Version 2 leaves its loop only by return, so this branch and the log below see versions 0
    // and 1 and unknown versions.
    if (version == 0 || version == 1) {
        uint16_t count = 0;
        if (!in.u16(count))
            return;
        for (uint16_t i = 0; i < count; ++i) {
            ObjectId id = 0;
            int32_t amount = 0;
            // Version 0 stores raw object ids and version 1 stores cells; either one is checked
            // against the map before use.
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
        // Only relations between two different players numbered 4 to 11 are saved.
        if (who < 4 || who > 11 || whom < 4 || whom > 11 || who == whom) {
            logPrintf("GameSession::save 'dipl': relation of players %d and %d not saved\n", int(who), int(whom));
            continue;
        }
        // At most DiplomacyRecords triples are written; the rest are dropped with a single log
        // line.
        if (triples.size() / 3 == GameEntryLimits::DiplomacyRecords) {
            logPrintf("GameSession::save 'dipl': more than %u relations, the rest not saved\n",
                      GameEntryLimits::DiplomacyRecords);
            break;
        }
        // The relation value is cut to its low byte.
        triples.insert(triples.end(), { uint8_t(who), uint8_t(whom), uint8_t(value) });
    }
    // A count byte comes first, then the who, whom, value triples.
    out.u8(uint8_t(triples.size() / 3));
    out.bytes(triples.data(), uint32_t(triples.size()));
}

void readDiplEntry(GameSession& session, EntryReader& in)
{
    uint8_t count = 0;
    if (!in.u8(count))
        return;
    // A larger count is cut to the limit, so the trailing triples stay unread.
    if (count > GameEntryLimits::DiplomacyRecords) {
        logPrintf("'dipl': %u relations, only %u read\n", unsigned(count), GameEntryLimits::DiplomacyRecords);
        count = GameEntryLimits::DiplomacyRecords;
    }
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t t[3];
        if (!in.bytes(t, 3))
            return;
        // Reading stops at the first short triple, and the triples before it are already applied.
        session.changeRelation(t[0], t[1], t[2]);
    }
}

void writeEresEntry(GameSession& session, EntryWriter& out)
{
    MapStore& map = session.mapStore;
    // The map is scanned row by row. An object of the resource player is written once, at the cell
    // it is anchored on, even when it is also listed on other cells.
    for (uint32_t y = 0; y < map.getHeight(); ++y)
        for (uint32_t x = 0; x < map.getWidth(); ++x)
            for (uint32_t link = map.getCellValue({ int(x), int(y) }); link < MapStore::ListEnd;
                 link = map.getLink(link).next) {
                const ObjectId id = map.getLink(link).objectId;
                const ObjectEntry* entry = map.getObject(id);
                if (!entry || objectOwner(id) != ResourcePlayer || entry->x != x || entry->y != y)
                    continue;
                // The x and y go out as one byte each and the type as the typeId's low 16 bits,
                // with no count before them.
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
        // Records are skipped when their type id is unknown or has no graphics group, which is
        // looked up as the id shifted up 22 bits.
        const RecordHandle properties = session.findUnitTypeRecord(typeId);
        if (!properties || !session.gfxMgr || !session.gfxMgr->getGroup(uint32_t(typeId) << 22))
            continue;
        const Point<int> cell { x, y };
        // Animals go to the animal player, whatever the ground.
        if (unitClassOf(session, properties) == Fields::UnitClasses::Animal) {
            session.newUnit(AnimalPlayer, properties, cell, 0, 0);
            continue;
        }
        // A fish ground is dropped on a cell whose terrain has NoWaterResourceBit. It is kept only
        // where isAreaBlocked reports the cell for WaterCellFlag, and cells outside the map skip
        // the terrain check.
        if (isOfType(session, properties, supertypes::FishGrounds)) {
            const bool inside = session.mapStore.isInside(cell);
            if (inside && (session.mapStore.getTerrainAt(cell) & NoWaterResourceBit))
                continue;
            if (!session.isAreaBlocked(cell, { 1, 1 }, WaterCellFlag))
                continue;
        }
        // Every other record goes to the resource player.
        session.newUnit(ResourcePlayer, properties, cell, 0, 0);
    }
}
