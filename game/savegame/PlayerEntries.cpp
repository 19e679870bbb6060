// The entries of the players: 'play' with its status bytes in 'plaz', the
// lock lists 'lock' and the knight templates 'kntd'.
#include "game/savegame/SaveEntries.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "functional/fs/LittleEndian.h"
#include "functional/random/CRandom.h"
#include "game/session/DwellingSearch.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace {

using namespace GameEntryLimits;

// readLockEntry drops any saved type id at or above this, so such an id neither reaches the
// editor's lists nor gets a lock record.
constexpr uint16_t FirstUnlockableId = 769; // ids from here on are never locked

// The fields of a 'play' record; the bytes between them are zero.
namespace PlayFields {
// Each field is located by its offset and width in the fixed-size PlayRecord; the static_assert
// below ties the end of the last field to PlayRecordSize, so moving or resizing a field must keep
// that total.
inline constexpr auto Id = recordField<uint8_t>("play", "PlayerId", 0);
inline constexpr auto Tribe = recordField<uint32_t>("play", "Tribe", 4);
inline constexpr auto Ai = recordField<uint8_t>("play", "Ai", 8);
// 32 bytes from offset 9, ending at 41 where StartX begins.
inline constexpr TextField Name {{"play", "Name", 9, 32}};
inline constexpr auto StartX = recordField<uint16_t>("play", "StartX", 41);
inline constexpr auto StartY = recordField<uint16_t>("play", "StartY", 43);
inline constexpr auto Colour = recordField<uint8_t>("play", "Colour", 45);
// Written as zero; loading puts the byte of 'plaz' here.
inline constexpr auto Status = recordField<uint8_t>("play", "Status", 46);
// Bytes 47 to 75 lie between Status and Reputation; they stay zero because each record starts
// zero-initialised.
inline constexpr auto Reputation = recordField<uint32_t>("play", "Reputation", 76);
inline constexpr auto GodsMood = recordField<uint32_t>("play", "GodsMood", 80);
static_assert(GodsMood.info.offset + GodsMood.info.width == PlayRecordSize);
} // namespace PlayFields

// Truncates the position toward zero, then narrows it to 16 bits: a start position of 12.9 is
// stored as cell 12.
uint16_t cellOf(float position)
{
    return uint16_t(int32_t(std::trunc(position)));
}

// The editor's slots, capped at MaxPlayerRecords. It is zero when no editor data is given, so the
// loops below that index c.editor->players never run and an entry gets a zero count.
size_t slotCount(const SaveContext& c)
{
    return std::min<size_t>(c.editor ? c.editor->players.size() : 0, MaxPlayerRecords);
}

// As many as the editor has slots for: the players of ids 4 to 11, at most eight.
uint32_t editorPlayerCount(GameSession& s)
{
    uint32_t count = 0;
    // The count is checked before each record, so the walk stops at MaxPlayerRecords even when
    // more players follow.
    for (RecordHandle p = s.database->firstRecord(s.tables.Players); p && count < MaxPlayerRecords;
         p = s.database->nextRecord(s.tables.Players, p)) {
        const PlayerId id = s.getPlayerId(p);
        count += id >= 4 && id <= 11 ? 1 : 0;
    }
    return count;
}

// An entry counts as written only when the flush succeeds, whatever the lambda wrote.
template <typename Write>
bool fields(ArchiveEntryWriter* writer, Write&& write)
{
    EntryWriter out(writer);
    write(out);
    return out.flush();
}

// With a second list, both are written under one count, so the file holds a single list: for
// example, 2 buildings and 1 invention give a count of 3, and readLockEntry splits them again by
// unit class.
void writeTypeList(EntryWriter& out, const std::vector<uint16_t>& first, const std::vector<uint16_t>* second = nullptr)
{
    out.u32(uint32_t(first.size() + (second ? second->size() : 0)));
    for (uint16_t id : first)
        out.u16(id);
    if (second)
        for (uint16_t id : *second)
            out.u16(id);
}

} // namespace

bool writePlayEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    // Layout: the slot count, then one PlayRecordSize record per slot in slot order.
    return fields(writer, [&](EntryWriter& out) {
        GameSession& s = c.session;
        out.u32(uint32_t(slotCount(c)));
        for (size_t i = 0; i < slotCount(c); ++i) {
            const SavedPlayerSlot& player = c.editor->players[i];
            const void* data = s.getRecordData(player.player);
            const std::string name = readText(data, Fields::Players::Name);
            const PlayerId id = s.getPlayerId(player.player);
            logPrintf("Saving player: %s, SYNC: %d ...\n", name.c_str(), int(id));
            // Zero-initialised so that Status and the gap bytes are written as zero.
            PlayRecord r {};
            writeField(r.data(), PlayFields::Id, id);
            // Zero when the slot has no tribe; otherwise the TribeId of the tribe record.
            writeField(r.data(), PlayFields::Tribe,
                       player.tribe ? uint32_t(readField(s.getRecordData(player.tribe), Fields::Tribes::TribeId)) : 0u);
            const uint16_t flags = readField(data, Fields::Players::PlayerFlags);
            // The Ai byte is 1 exactly when the AiPlayer bit is set in the player's flags.
            writeField(r.data(), PlayFields::Ai, uint8_t((flags & Fields::Players::AiPlayer) ? 1 : 0));
            writeText(r.data(), PlayFields::Name, name);
            writeField(r.data(), PlayFields::StartX, cellOf(player.startX));
            writeField(r.data(), PlayFields::StartY, cellOf(player.startY));
            writeField(r.data(), PlayFields::Colour, player.colour);
            // Widened to 32 bits here; makeLoadedPlayers narrows both back to one byte.
            writeField(r.data(), PlayFields::Reputation, uint32_t(player.reputation));
            writeField(r.data(), PlayFields::GodsMood, uint32_t(player.godsMood));
            out.bytes(r.data(), PlayRecordSize);
        }
    });
}

bool readPlayEntry(LoadContext& c, ArchiveEntry* entry)
{
    EntryReader in(entry);
    // Set before the count is checked, so 'plaz' is still applied to an entry whose record list is
    // empty.
    c.hasPlay = true;
    int32_t n = 0;
    // A missing, zero or negative count reads as a present entry with no records.
    if (!in.s32(n) || n <= 0)
        return true;
    if (uint32_t(n) > MaxPlayerRecords)
        logPrintf("'play': %d player records, only %u read\n", n, MaxPlayerRecords);
    // Records beyond MaxPlayerRecords are left unread. A record cut short ends the list, and the
    // records read before it are kept.
    for (uint32_t i = 0; i < std::min<uint32_t>(uint32_t(n), MaxPlayerRecords); ++i) {
        PlayRecord r {};
        if (!in.bytes(r.data(), PlayRecordSize))
            break;
        // Cleared so that a record's status can come only from 'plaz'.
        writeField(r.data(), PlayFields::Status, uint8_t(0));
        c.playRecords.push_back(r);
    }
    return true;
}

bool writePlazEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    // Layout: a version byte of 0, a count byte, then one byte per slot, 1 or 0. slotCount is
    // capped at MaxPlayerRecords, so the count fits in a byte.
    return fields(writer, [&](EntryWriter& out) {
        out.u8(0);
        out.u8(uint8_t(slotCount(c)));
        for (size_t i = 0; i < slotCount(c); ++i)
            out.u8(c.editor->players[i].status ? 1 : 0);
    });
}

bool readPlazEntry(LoadContext& c, ArchiveEntry* entry)
{
    // The table puts 'play' at load step 2 before 'plaz' at step 3; without 'play' there are no
    // records to mark.
    if (!c.hasPlay)
        return true;
    EntryReader in(entry);
    uint8_t version = 0, m = 0;
    // Only version 0 is understood. Any other version, or a missing count, leaves every status at
    // the zero that readPlayEntry set.
    if (!in.u8(version) || version != 0 || !in.u8(m))
        return true;
    for (uint32_t j = 0; j < std::min<uint32_t>(m, MaxPlayerRecords); ++j) {
        uint8_t status = 0;
        // A missing byte ends the loop; the statuses already applied stay.
        if (!in.u8(status))
            return true;
        // Records 'play' did not hold get their byte, as they always did, to no effect.
        if (j < c.playRecords.size())
            writeField(c.playRecords[j].data(), PlayFields::Status, status);
    }
    return true;
}

bool makeLoadedPlayers(LoadContext& c, ArchiveEntry*)
{
    // A row with tag 0 at load step 4, so it is given no entry and works only from the records
    // that 'play' and 'plaz' left in the context.
    GameSession& s = c.session;
    for (const PlayRecord& record : c.playRecords) {
        const uint8_t* r = record.data();
        const PlayerId id = readField(r, PlayFields::Id);
        // The same range of ids, 4 to 11, that editorPlayerCount counts as the editor's slots.
        if (id < 4 || id > 11) {
            logPrintf("'play': player id %d skipped\n", int(id));
            continue;
        }
        std::string playerName = readText(r, PlayFields::Name);
        if (playerName.empty())
            playerName = "...";
        const uint8_t colour = readField(r, PlayFields::Colour);
        const uint8_t status = readField(r, PlayFields::Status);
        const RecordHandle player = s.newPlayer(id, int(readField(r, PlayFields::Tribe)), playerName,
                                                readField(r, PlayFields::Ai) != 0, 1, colour, status != 0);
        // The slot keeps the saved values even when newPlayer returns no record, so the editor
        // still lists the player.
        const LoadedPlayerSlot slot { id, readField(r, PlayFields::StartX), readField(r, PlayFields::StartY),
                                      readField(r, PlayFields::Reputation), readField(r, PlayFields::GodsMood),
                                      colour, uint8_t(status != 0 ? 1 : 0) };
        if (player) {
            void* data = s.database->getRecordData(player);
            // Stored as single bytes: a saved reputation of 300 becomes 44 in the player record,
            // while the slot keeps 300.
            writeField(data, Fields::Players::GodsMood, uint8_t(slot.godsMood));
            writeField(data, Fields::Players::Reputation, uint8_t(slot.reputation));
            writeField(data, Fields::Players::StartX, slot.startX);
            writeField(data, Fields::Players::StartY, slot.startY);
        }
        c.editor.players.push_back(slot);
    }
    return true;
}

bool writeLockEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    return fields(writer, [&](EntryWriter& out) {
        // Per slot: the player id byte, the unit list, then buildings and inventions merged under
        // one count.
        out.u32(uint32_t(slotCount(c)));
        for (size_t i = 0; i < slotCount(c); ++i) {
            const SavedPlayerSlot& player = c.editor->players[i];
            out.u8(c.session.getPlayerId(player.player));
            writeTypeList(out, player.lockedUnits);
            writeTypeList(out, player.lockedBuildings, &player.lockedInventions);
        }
    });
}

bool readLockEntry(LoadContext& c, ArchiveEntry* entry)
{
    GameSession& s = c.session;
    EntryReader in(entry);
    uint32_t count = 0;
    if (!in.u32(count))
        return true;
    // Counts the players that makeLoadedPlayers created at step 4; the lock row runs last, at step
    // 16.
    const uint32_t slots = editorPlayerCount(s);
    uint32_t dropped = 0;
    // Records are numbered from 1 in file order. A record beyond the counted players is still
    // parsed, so the reader stays aligned, and then it is dropped.
    for (uint32_t k = 1; k <= count; ++k) {
        uint8_t id = 0;
        std::vector<uint16_t> lists[2];
        bool whole = in.u8(id);
        for (auto& list : lists) {
            uint32_t n = 0;
            whole = whole && in.u32(n);
            for (uint32_t i = 0; whole && i < n; ++i) {
                uint16_t type = 0;
                whole = in.u16(type);
                list.push_back(type);
            }
        }
        // An incomplete record ends the whole entry; locks from earlier records stay applied.
        if (!whole)
            return true; // only complete records are used
        if (k > slots) {
            ++dropped;
            continue;
        }
        // Grown so that index k - 1 exists; slots follow record position, not player id.
        if (c.editor.locks.size() < k)
            c.editor.locks.resize(k);
        LoadedLocks& locks = c.editor.locks[k - 1];
        const RecordHandle player = s.getPlayer(id);
        // When the saved id names no player, no LockedUnits record is made, but the type still
        // goes into the editor's lists.
        auto lock = [&](uint16_t type) {
            if (!player)
                return;
            const RecordHandle record = s.database->newRecord(s.tables.LockedUnits);
            writeField(s.database->getRecordData(record), Fields::LockedUnits::TypeId, type);
            s.database->link(s.relations.player2lockedUnits, player, record);
        };
        for (uint16_t type : lists[0])
            if (type < FirstUnlockableId) {
                locks.units.push_back(type);
                lock(type);
            }
        for (uint16_t type : lists[1])
            if (type < FirstUnlockableId) {
                // A type goes to inventions only when its properties record has the Invention
                // class; a type with no properties record is listed as a building.
                const RecordHandle properties = s.findUnitTypeRecord(type);
                const bool invention = properties
                    && readField(s.getRecordData(properties), Fields::UnitProperties::UnitClass) == Fields::UnitClasses::Invention;
                (invention ? locks.inventions : locks.buildings).push_back(type);
                lock(type);
            }
    }
    if (dropped > 0)
        logPrintf("'lock': %u records beyond the players dropped\n", dropped);
    return true;
}

bool writeKntdEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    return fields(writer, [&](EntryWriter& out) {
        // Summed in a first pass so the total can precede the records. Templates are not grouped
        // per player in the file.
        uint32_t total = 0;
        for (size_t i = 0; i < slotCount(c); ++i)
            total += uint32_t(c.editor->players[i].knightTemplates.size());
        out.u32(total);
        for (size_t i = 0; i < slotCount(c); ++i)
            for (const KnightTemplate& t : c.editor->players[i].knightTemplates) {
                // Per template: object id, two cell bytes, the template data, then the knight
                // type.
                out.u32(t.objectId);
                out.u8(t.cellX);
                out.u8(t.cellY);
                out.bytes(t.data.data(), uint32_t(t.data.size()));
                out.u16(t.knightType);
            }
    });
}

bool readKntdEntry(LoadContext& c, ArchiveEntry* entry)
{
    EntryReader in(entry);
    uint32_t n = 0;
    if (!in.u32(n))
        return true;
    uint32_t dropped = 0;
    for (uint32_t i = 0; i < n; ++i) {
        KnightTemplate t;
        uint32_t savedId = 0;
        // A template cut short ends reading; the templates read before it are kept.
        if (!in.u32(savedId) || !in.u8(t.cellX) || !in.u8(t.cellY) || !in.bytes(t.data.data(), uint32_t(t.data.size()))
            || !in.u16(t.knightType))
            break;
        // A template of another type is skipped, but it has already been consumed, so reading goes
        // on with the next template.
        if (t.knightType != supertypes::Knights) {
            logPrintf("invalid knight template in this savegame, but can be ignored..\n");
            continue;
        }
        // The saved object id is mapped through the units that 'euni' re-created at step 7.
        // Templates whose unit was not re-created are counted and dropped.
        const RecordHandle unit = translateUnitId(c.units, savedId);
        if (!unit) {
            ++dropped;
            continue;
        }
        // Stored under the unit's new object id and appended after the standard templates that
        // readEuni drew.
        t.objectId = c.session.getUnitsObjectId(unit);
        c.editor.knightTemplates.push_back(t);
    }
    if (dropped > 0)
        logPrintf("kntd: %u templates of knights that were not re-created dropped\n", dropped);
    return true;
}

KnightTemplateData standardKnightTemplate(GameSession& session, uint8_t playerId)
{
    // Stays all zero when there is no database, player, party or matching template.
    KnightTemplateData result {};
    if (!session.database)
        return result;
    DataBase& db = *session.database;
    const RecordHandle player = session.getPlayer(playerId);
    const RecordHandle party = session.getPlayersParty(player);
    if (!player || !party)
        return result;
    const int level = session.getTechlevel(player);
    // The reputation is compared as a single byte, as makeLoadedPlayers stores it.
    const int reputation = uint8_t(session.getPlayersReputation(player));
    const int partyId = readField(session.getRecordData(party), Fields::Parties::PartyType);
    const uint32_t table = session.tables.KnightTemplates;
    const uint32_t size = table ? db.getTableDesc(table)->dataSize : 0;
    std::vector<RecordHandle> candidates;
    for (RecordHandle r = table ? db.firstRecord(table) : 0; r; r = db.nextRecord(table, r)) {
        // A table whose records are too short to hold the minimum-reputation field yields no
        // candidates.
        if (size < KNIGHT_TEMPLATE_MIN_REPUTATION + 2)
            break;
        const std::span data(static_cast<const uint8_t*>(session.getRecordData(r)), size);
        // A template qualifies when its minimum tech level and minimum reputation do not exceed
        // the player's and its party id matches. For example, a player at level 3 with reputation
        // 40 rules out a template that needs reputation 50.
        if (int(readLE16(data, KNIGHT_TEMPLATE_MIN_TECH_LEVEL)) <= level && int(readLE16(data, KNIGHT_TEMPLATE_PARTY_ID)) == partyId
            && int(readLE16(data, KNIGHT_TEMPLATE_MIN_REPUTATION)) <= reputation)
            candidates.push_back(r);
    }
    if (candidates.empty())
        return result;
    // One candidate is drawn with crtRand modulo the count: with 3 candidates, a draw of 7 picks
    // index 1.
    const RecordHandle chosen = candidates[size_t(crtRand()) % candidates.size()];
    // At most result.size() bytes are copied; a shorter record leaves the rest zero.
    std::memcpy(result.data(), session.getRecordData(chosen), std::min<size_t>(size, result.size()));
    return result;
}

bool settleUnitsBeforeSave(SaveContext& c, ArchiveEntryWriter*)
{
    GameSession& s = c.session;
    DataBase& db = *s.database;
    // A tag-0 row that runs during saving, before 'play' is written. It settles units in the live
    // database, so saving changes the game, and it always reports success.
    s.analyzeTerrain(false);
    DwellingSearch dwellings(s);
    for (RecordHandle unit = db.firstRecord(s.tables.Units); unit; unit = db.nextRecord(s.tables.Units, unit)) {
        const RecordHandle properties = db.getParent(unit, s.relations.Property2Unit);
        // Only units whose properties record has class 1 are settled.
        if (!properties || readField(s.getRecordData(properties), Fields::UnitProperties::UnitClass) != 1)
            continue;
        const RecordHandle family = db.getParent(unit, s.relations.family2unit);
        // A unit that needs a dwelling and has no family, or whose family has no dwelling, moves
        // into the best dwelling found, if there is one.
        if (s.needsUnitADwelling(unit) && (!family || !db.getParent(family, s.relations.dwelling2family)))
            if (const RecordHandle dwelling = dwellings.best(unit))
                dwellings.moveIn(unit, dwelling);
        // A unit that needs an employer and has none gets the best employer, if getBestEmployer
        // finds one.
        if (s.needsUnitAnEmployer(unit) && !db.getParent(unit, s.relations.Employer2Unit))
            if (const RecordHandle employer = s.getBestEmployer(unit))
                s.setUnitsEmployer(unit, employer, true);
    }
    return true;
}
