// Turning the game entries of an open map or mission archive back into a live
// session: a new game on the loaded terrain, then every player and object
// re-created through the operations editing uses.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/EntryReader.h"
#include "game/core/CommandMap.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/UndoStack.h"
#include "game/goals/MissionGoalLoading.h"
#include "game/map/MapHeader.h"
#include "game/session/GameEntries.h"
#include "game/state/EditInGameState.h"
#include "zk3archive/Archive.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace GameEntryTags;
using namespace GameEntryLimits;

// Knight templates of any other type are rejected when the kntd entry is read.
constexpr uint16_t KnightTemplateType = 1009;
constexpr uint16_t FirstUnlockableId = 769; // ids from here on are never locked
constexpr size_t GoalBlockSize = 2 * GOAL_TEXT_FIELD;

// Constructed first in load, this guard holds GameSession::loadingFlag for the whole call and
// clears it on every return and on exceptions.
struct LoadingGuard {
    LoadingGuard() { GameSession::loadingFlag = true; }
    ~LoadingGuard() { GameSession::loadingFlag = false; }
};

// Opens an entry, hands it to read and releases it; false when it is missing.
template <typename Read>
bool withEntry(Archive* archive, uint32_t tag, const char* name, Read&& read)
{
    // The entry is released on both a normal return and an exception. The result only tells
    // whether the entry existed, not whether read got all it wanted.
    ArchiveEntry* entry = nullptr;
    if (!archive->openEntry(tag, name, &entry) || !entry)
        return false;
    try {
        EntryReader in(entry);
        read(in);
    } catch (...) {
        entry->release();
        throw;
    }
    entry->release();
    return true;
}

// Reads up to size bytes into out; what a short entry lacks keeps its value.
void readAvailable(EntryReader& in, uint8_t* out, size_t size)
{
    // Reading stops at the first byte the reader cannot supply, so the rest of out keeps the
    // defaults set before the call.
    for (size_t i = 0; i < size; ++i)
        if (!in.u8(out[i]))
            return;
}

// One raw player record. Multi-byte values are assembled little-endian: bytes 01 02 read by u16At
// give 0x0201, which is 513.
struct PlayRecord {
    std::array<uint8_t, PlayRecordSize> bytes {};
    uint32_t u32At(size_t at) const
    {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
            | uint32_t(bytes[at + 3]) << 24;
    }
    uint16_t u16At(size_t at) const { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
};

// The lock entry gives a 32-bit count, then per record a player id byte and two lists of 16-bit
// type ids, each with a 32-bit length. The first list fills lockedUnits; the second is split into
// inventions and buildings by unit class. Records are numbered from 1 and fill editor.players[k].
void readLocks(GameSession& s, EntryReader& in, EditInGameState& editor)
{
    uint32_t count = 0;
    if (!in.u32(count))
        return;
    uint32_t dropped = 0;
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
        if (!whole)
            return; // only complete records are used
        // Records past the editor's player count or MaxPlayerRecords are still read in full so the
        // stream stays aligned, but they are only counted.
        if (k > uint32_t(editor.playerCount) || k > MaxPlayerRecords) {
            ++dropped;
            continue;
        }
        PlayerData& pd = editor.players[k];
        const RecordHandle player = s.getPlayer(id);
        // Each kept type also gets a LockedUnits record linked to the player; when getPlayer finds
        // no player, only the editor lists change.
        auto lock = [&](uint16_t type) {
            if (!player)
                return;
            const RecordHandle record = s.database->newRecord(s.tables.LockedUnits);
            writeField(s.database->getRecordData(record), Fields::LockedUnits::TypeId, type);
            s.database->link(s.relations.player2lockedUnits, player, record);
        };
        for (uint16_t type : lists[0])
            if (type < FirstUnlockableId) {
                pd.lockedUnits.push_back(type);
                lock(type);
            }
        for (uint16_t type : lists[1])
            if (type < FirstUnlockableId) {
                // A type with no properties record counts as a building.
                const RecordHandle properties = s.findUnitTypeRecord(type);
                const bool invention = properties
                    && readField(s.getRecordData(properties), Fields::UnitProperties::UnitClass) == Fields::UnitClasses::Invention;
                (invention ? pd.lockedInventions : pd.lockedBuildings).push_back(type);
                lock(type);
            }
    }
    if (dropped > 0)
        logPrintf("'lock': %u records beyond the players dropped\n", dropped);
}

// The mission step: 'mssn' decides the document kind; its goal texts name the
// re-created units, 'addg' adds the goals of further conditions.
void loadMission(GameSession& s, const char* name, Archive* archive, const UnitIdMap& units, EditInGameState* editor)
{
    // Without an editor, no mission entry is read and the editor mode is left as it is.
    if (!editor)
        return;
    std::array<uint8_t, MISSION_BLOCK_A> blockA {};
    std::array<uint8_t, MISSION_BLOCK_B> blockB {};
    const bool mission = withEntry(archive, Mssn, name, [&](EntryReader& in) {
        // The default id is placed before reading, so a mssn entry too short to reach
        // MISSION_ID_OFFSET keeps it.
        std::memcpy(blockA.data() + MISSION_ID_OFFSET, "mission-0", 10);
        readAvailable(in, blockA.data(), blockA.size());
        readAvailable(in, blockB.data(), blockB.size());
    });
    // Without mssn the document is an infinite map, and goals, user texts and scripts are not
    // loaded.
    if (!mission) {
        editor->setEditorMode(DOCUMENT_INFINITE_MAP);
        return;
    }
    editor->setEditorMode(DOCUMENT_MISSION);
    // Rewritten once; kept in the record when they fit, so the next save names the new ids.
    std::string texts[2];
    // Both goal text fields have their saved object ids rewritten to the re-created ones through
    // units. A text that grows past GOAL_TEXT_MAX stays as saved in the block, while texts[i]
    // still holds the rewritten form for the goal loading below.
    for (int i = 0; i < 2; ++i) {
        uint8_t* field = blockA.data() + i * GOAL_TEXT_FIELD;
        texts[i] = readGoalField(field);
        s.remapObjectIds(texts[i], units);
        if (texts[i].size() <= GOAL_TEXT_MAX) {
            std::memset(field, 0, GOAL_TEXT_FIELD);
            std::memcpy(field, texts[i].data(), texts[i].size());
        } else {
            logPrintf("goal text of %zu characters after the unit ids were renewed: kept as saved\n", texts[i].size());
        }
    }
    editor->mission.blockA = blockA;
    editor->mission.blockB = blockB;

    // addg gives a signed count, then fixed-size blocks. Up to MAX_EXTRA_CONDITIONS blocks are
    // kept and the rest are skipped and counted; a short read ends the loop.
    std::vector<GoalTextBlock> blocks;
    withEntry(archive, Addg, name, [&](EntryReader& in) {
        int32_t n = 0;
        if (!in.s32(n) || n <= 0)
            return;
        uint32_t skipped = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (blocks.size() < MAX_EXTRA_CONDITIONS) {
                GoalTextBlock block;
                if (!in.bytes(block.data(), uint32_t(block.size())))
                    break;
                blocks.push_back(block);
            } else {
                if (!in.skip(uint32_t(GoalBlockSize)))
                    break;
                ++skipped;
            }
        }
        if (skipped > 0)
            logPrintf("%u further goal blocks skipped: the mission holds %zu conditions\n", skipped, MISSION_CONDITIONS);
    });
    int call = 0;
    // The callback hands the rewritten texts to the first two texts loadMissionGoals asks for, in
    // order; any later call keeps its own text.
    loadMissionGoals(editor->mission, editor->goalParser, blocks, [&](std::string& text) {
        if (call < 2)
            text = texts[call++];
    });
    editor->loadUserTexts(archive, name);
    editor->loadScriptsFromArchive(name, archive);
}

// A terrain that is missing or refused gives no game at all.
bool readTerrainEntry(MapStore& mapStore, Archive* archive, const char* name)
{
    TraceScope scope("entry: terr");
    ArchiveEntry* entry = nullptr;
    if (!archive->openEntry(Terr, name, &entry) || !entry)
        return false;
    // The entry is released whether or not loadTerrain accepts it.
    const bool read = mapStore.loadTerrain(entry);
    entry->release();
    return read;
}

// Up to MaxPlayerRecords fixed-size records are read, and playerCount is raised only for complete
// ones. Byte 46 of each record is zeroed, so only a later plaz entry can set it. The result is
// true whenever the entry exists, even with no records.
bool readPlayRecords(Archive* archive, const char* name, std::array<PlayRecord, MaxPlayerRecords>& records,
                     uint32_t& playerCount)
{
    TraceScope scope("entry: play");
    return withEntry(archive, Play, name, [&](EntryReader& in) {
        int32_t n = 0;
        if (!in.s32(n) || n <= 0)
            return;
        if (uint32_t(n) > MaxPlayerRecords)
            logPrintf("'play': %d player records, only %u read\n", n, MaxPlayerRecords);
        for (uint32_t i = 0; i < std::min<uint32_t>(uint32_t(n), MaxPlayerRecords); ++i) {
            if (!in.bytes(records[i].bytes.data(), PlayRecordSize))
                break;
            records[i].bytes[46] = 0;
            ++playerCount;
        }
    });
}

} // namespace

// The order matters. Terrain comes first and its failure ends the load, then a new game. Next come
// players, diplomacy, resources and units, and then the entries that translate saved unit ids
// through units: efam, esto, work and kntd. The mission step uses the same map to rewrite goal
// texts before it is cleared. Mines and locks follow. The result is false only for a null name or
// archive, a refused terrain or a failed new game.
bool GameSession::load(const char* name, Archive* archive, const MapHeader* header)
{
    LoadingGuard loading;
    if (!name || !archive)
        return false;
    TraceScope scope("GameSession::load");
    EditInGameState* editor = currentEditState();
    if (!readTerrainEntry(mapStore, archive, name))
        return false;
    analyzeTerrain(false);
    // Every player's objects are numbered afresh, so a loaded game saved
    // again names its units as the file did.
    for (uint8_t player = 2; player < MapStore::PlayerCount; ++player)
        mapStore.killPlayer(player);
    if (!initNewGame())
        return false;

    // Leaving a mission deletes the players' units: done now, on the new
    // game's records and while there are no units, so the mission step
    // never takes loaded units away.
    if (editor) {
        // fillPlayerData runs here on the fresh game's records and again once the dipl and eres
        // entries are read.
        editor->fillPlayerData();
        editor->setEditorMode(DOCUMENT_INFINITE_MAP);
        // The lock lists are filled from the file alone.
        for (PlayerData& pd : editor->players) {
            pd.lockedUnits.clear();
            pd.lockedBuildings.clear();
            pd.lockedInventions.clear();
        }
    }
    TraceScope editorMap("editor-map");
    // Players.
    std::array<PlayRecord, MaxPlayerRecords> records {};
    uint32_t playerCount = 0;
    const bool hasPlay = readPlayRecords(archive, name, records, playerCount);
    if (hasPlay) {
        // A plaz entry of version 0 gives byte 46 for each record in order. Any other version or a
        // short read leaves the remaining bytes at 0.
        withEntry(archive, Plaz, name, [&](EntryReader& in) {
            uint8_t version = 0, m = 0;
            if (!in.u8(version) || version != 0 || !in.u8(m))
                return;
            for (uint32_t j = 0; j < std::min<uint32_t>(m, MaxPlayerRecords); ++j)
                if (!in.u8(records[j].bytes[46]))
                    return;
        });
        TraceScope step("entry: play");
        for (uint32_t i = 0; i < playerCount; ++i) {
            const PlayRecord& r = records[i];
            const PlayerId id = r.bytes[0];
            // Only ids 4 to 11 become players. Their editor slot is id minus 3, so id 4 uses
            // players[1].
            if (id < 4 || id > 11) {
                logPrintf("'play': player id %d skipped\n", int(id));
                continue;
            }
            // The name is at most 32 bytes from offset 9, ending at the first zero byte; an empty
            // name becomes "...".
            std::string playerName(reinterpret_cast<const char*>(r.bytes.data() + 9),
                                   strnlen(reinterpret_cast<const char*>(r.bytes.data() + 9), 32));
            if (playerName.empty())
                playerName = "...";
            const RecordHandle player = newPlayer(id, int(r.u32At(4)), playerName, r.bytes[8] != 0, 1,
                                                  r.bytes[45], r.bytes[46] != 0);
            if (player) {
                // The record is written directly. Both 32-bit values are cut to their low byte,
                // and the 4 bytes at offset 41 are copied unchanged into StartX.
                uint8_t* data = static_cast<uint8_t*>(database->getRecordData(player));
                data[Fields::Players::GodsMood.info.offset] = uint8_t(r.u32At(80));
                data[Fields::Players::Reputation.info.offset] = uint8_t(r.u32At(76));
                std::memcpy(data + Fields::Players::StartX.info.offset, r.bytes.data() + 41, 4);
            }
            if (editor) {
                PlayerData& pd = editor->players[id - 3];
                // The editor reads the same 4 bytes as two 16-bit start coordinates.
                pd.startPos = { float(r.u16At(41)), float(r.u16At(43)) };
                pd.reputation = r.u32At(76);
                pd.godsMood = r.u32At(80);
                pd.colour = r.bytes[45];
                pd.statusFlag = r.bytes[46] != 0 ? 1 : 0;
            }
        }
    }
    {
        TraceScope step("entry: dipl");
        withEntry(archive, Dipl, name, [&](EntryReader& in) { readDiplEntry(*this, in); });
    }
    {
        TraceScope step("entry: eres");
        withEntry(archive, Eres, name, [&](EntryReader& in) { readEresEntry(*this, in); });
    }
    if (editor) {
        TraceScope step("call of fillplayerdata");
        editor->fillPlayerData();
    }

    // Maps saved object ids to re-created unit records; euni fills it, and the later entries and
    // the mission step read it.
    UnitIdMap units;
    {
        TraceScope step("entry: euni");
        withEntry(archive, Euni, name, [&](EntryReader& in) {
            // For each unit the reader reports, a standard template of the unit's owner is made at
            // the saved cell, when an editor exists.
            readEuniEntry(*this, in, units, [&](ObjectId savedId, RecordHandle unit, uint8_t x, uint8_t y) {
                if (!editor)
                    return;
                KnightTemplate t;
                t.data = editor->makeStandardTemplate(PlayerId(objectOwner(savedId)));
                t.objectId = getUnitsObjectId(unit);
                t.cellX = x;
                t.cellY = y;
                t.knightType = KnightTemplateType;
                editor->newKnightTemplate(t);
            });
        });
    }
    {
        TraceScope step("entry: efam");
        withEntry(archive, Efam, name, [&](EntryReader& in) { readEfamEntry(*this, in, units); });
    }
    {
        TraceScope step("entry: esto");
        withEntry(archive, Esto, name, [&](EntryReader& in) { readEstoEntry(*this, in, units); });
    }
    // Without a header, the work entry is read as the current version.
    const uint32_t version = header ? header->version : MapHeader::CurrentVersion;
    {
        TraceScope step("entry: work");
        withEntry(archive, Work, name, [&](EntryReader& in) { readWorkEntry(*this, in, units, version); });
    }
    {
        TraceScope step("entry: kntd");
        withEntry(archive, Kntd, name, [&](EntryReader& in) {
            uint32_t n = 0;
            if (!in.u32(n))
                return;
            uint32_t dropped = 0;
            for (uint32_t i = 0; i < n; ++i) {
                KnightTemplate t;
                uint32_t savedId = 0;
                // A short read ends the whole entry, while a wrong knight type skips only its own
                // record, which has already been read in full.
                if (!in.u32(savedId) || !in.u8(t.cellX) || !in.u8(t.cellY)
                    || !in.bytes(t.data.data(), uint32_t(t.data.size())) || !in.u16(t.knightType))
                    break;
                if (t.knightType != KnightTemplateType) {
                    logPrintf("invalid knight template in this savegame, but can be ignored..\n");
                    continue;
                }
                // A template whose unit was not re-created is dropped, and so is every template
                // when there is no editor.
                const RecordHandle unit = translateUnitId(units, savedId);
                if (!unit || !editor) {
                    ++dropped;
                    continue;
                }
                t.objectId = getUnitsObjectId(unit);
                editor->newKnightTemplate(t);
            }
            if (dropped > 0)
                logPrintf("kntd: %u templates of knights that were not re-created dropped\n", dropped);
        });
    }

    loadMission(*this, name, archive, units, editor);
    // units is cleared right after the mission step, so the mine and lock entries get no unit
    // translation.
    units.clear();

    withEntry(archive, Mine, name, [&](EntryReader& in) { readMineEntry(*this, in); });
    if (editor)
        withEntry(archive, Lock, name, [&](EntryReader& in) { readLocks(*this, in, *editor); });

    // The map is left with game speed 0, the clock at 500 and fog of war set to 0, before the undo
    // history is discarded and the map is checked and validated.
    setGameSpeed(0.0);
    if (gameClock)
        gameClock->setTime(500.0);
    executeCommand("set-fow (0)");
    if (editor)
        editor->setActualPlayer(1);
    trashAllUndoActions();
    executeCommand("check-map()");
    executeCommand("validate-map()");
    countIsleResources();
    refreshEditorEnvironment(true);
    // setActualPlayer above selects player 1, so the view scrolls to that player's start when the
    // editor has players.
    if (editor && editor->playerCount > 0)
        editor->scrollToStartPos(editor->actualPlayer);
    return true;
}
