// The entries of a map or mission save, one row each in the order of the
// file. GameSession::save walks the rows in that order; GameSession::load
// walks them in the order the readers need one another's results (loadStep).
// What belongs to the editor comes in and goes out as plain data: the editor
// state fills SavedEditorData before a save and applies LoadedEditorData
// after a load.
#pragma once

#include "game/goals/MissionRecord.h"
#include "game/savegame/DocumentKind.h"
#include "game/savegame/GameEntries.h"
#include "game/session/KnightTemplate.h"

#include "game/session/GameSession.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Archive;
class ArchiveEntry;
class ArchiveEntryWriter;
class EntryReader;
struct MapHeader;

constexpr size_t SCRIPT_NAME_FIELD = 64;

// One player slot of the editor, records 1 to its player count.
struct SavedPlayerSlot {
    RecordHandle player = 0;
    RecordHandle tribe = 0;
    float startX = 0;
    float startY = 0;
    uint8_t colour = 0;
    uint8_t status = 0;
    int32_t reputation = 0;
    int32_t godsMood = 0;
    std::vector<uint16_t> lockedUnits;
    std::vector<uint16_t> lockedBuildings;
    std::vector<uint16_t> lockedInventions;
    std::vector<KnightTemplate> knightTemplates;
    bool scriptChosen = false;
    std::array<char, SCRIPT_NAME_FIELD> scriptFileName {}; // written as it stands
};

struct SavedEditorData {
    bool mission = false;
    std::vector<SavedPlayerSlot> players; // at most MaxPlayerRecords
    const MissionRecord* missionRecord = nullptr; // of a mission
    std::string goalSummary;
};

// A 'play' record as loading used it for the editor's slot of that player id.
struct LoadedPlayerSlot {
    PlayerId id = 0;
    uint16_t startX = 0;
    uint16_t startY = 0;
    uint32_t reputation = 0;
    uint32_t godsMood = 0;
    uint8_t colour = 0;
    uint8_t status = 0;
};

struct LoadedLocks {
    std::vector<uint16_t> units;
    std::vector<uint16_t> buildings;
    std::vector<uint16_t> inventions;
};

struct LoadedScript {
    PlayerId id = 0;
    std::string fileName;
    uint32_t size = 0;
};

struct LoadedEditorData {
    bool mission = false; // a 'mssn' was read
    std::vector<LoadedPlayerSlot> players;
    // Of the knights 'euni' re-created (a standard template each), then of 'kntd'.
    std::vector<KnightTemplate> knightTemplates;
    std::vector<LoadedLocks> locks; // the records of player slots 1 onwards
    std::array<uint8_t, MISSION_BLOCK_A> blockA {};
    std::array<uint8_t, MISSION_BLOCK_B> blockB {};
    std::vector<GoalTextBlock> goalBlocks; // of 'addg'
    std::string goalTexts[2];              // block A's goals with the units' new ids
    std::optional<std::string> missionName;
    std::optional<std::string> shortText;
    std::optional<std::string> longText;
    std::vector<LoadedScript> scripts;
};

// A 'play' record's bytes; its fields are declared in PlayerEntries.cpp.
using PlayRecord = std::array<uint8_t, GameEntryLimits::PlayRecordSize>;

struct SaveContext {
    GameSession& session;
    const char* name;
    Archive* archive;
    const SavedEditorData* editor; // none: the player entries are left out
    const MapHeader* header;       // none: the caller writes header and thumbnail
    bool mission;
};

struct LoadContext {
    LoadContext(GameSession& session, const char* name, Archive* archive, uint32_t headerVersion, LoadedEditorData& editor)
        : session(session), name(name), archive(archive), headerVersion(headerVersion), editor(editor)
    {
    }
    GameSession& session;
    const char* name;
    Archive* archive;
    uint32_t headerVersion;
    LoadedEditorData& editor;
    UnitIdMap units;
    std::vector<PlayRecord> playRecords;
    bool hasPlay = false;
};

enum class Documents { Map = 1, Mission = 2, Both = 3 };

struct SaveEntry {
    uint32_t tag;      // 0: a step between entries, no entry of its own
    const char* trace;     // the trace text of its step, if any
    const char* readTrace; // of loading, where it differs
    // True when the whole entry was read; false where a missing entry ends the load.
    bool (*read)(LoadContext&, ArchiveEntry*);
    // False when the entry was not written whole.
    bool (*write)(SaveContext&, ArchiveEntryWriter*);
    Documents documents;
    int loadStep;                             // 0: not read by loading
    bool (*wanted)(const SaveContext&) = nullptr; // none: always written
    bool required = false;                   // missing or refused, the document is not whole
};

// Whether a save of the context's document writes the row.
inline bool savesRow(const SaveEntry& row, const SaveContext& context)
{
    const Documents kind = context.mission ? Documents::Mission : Documents::Map;
    return row.write && (int(row.documents) & int(kind)) && (!row.wanted || row.wanted(context));
}

// The rows in the order of the file.
std::span<const SaveEntry> saveEntries();
// The rows with a reader, in the order loading reads them.
std::vector<const SaveEntry*> loadOrder();
// True for the tags the rows write.
bool isSaveEntryTag(uint32_t tag);

// Writes one row's entry; false when it was refused with required set or not written whole.
bool writeSaveEntry(const SaveEntry& row, SaveContext& context);
// Reads one row's entry or runs its step; false when a required entry is
// missing or refused, or when an entry is there but does not read whole.
bool readSaveEntry(const SaveEntry& row, LoadContext& context);
const SaveEntry& saveEntry(uint32_t tag);

// The largest entry of the tag that its format allows.
uint64_t largestEntrySize(uint32_t tag);
// False (logged) when one of the save's entries states a size larger than
// its kind allows (then nothing is read), or when one that is there does
// not read whole; the thumbnail and the map preview, made anew at every
// save, are only logged.
bool saveEntriesSound(Archive* archive, const char* name);
// Opens an entry of the save; false when it is missing or, before anything
// is read, when it is larger than its kind allows.
bool openSaveEntry(Archive* archive, uint32_t tag, const char* name, ArchiveEntry** entry);

// The readers and writers the rows name.
bool readTerrEntry(LoadContext&, ArchiveEntry*);
bool writeTerrEntry(SaveContext&, ArchiveEntryWriter*);
bool readPlayEntry(LoadContext&, ArchiveEntry*);
bool writePlayEntry(SaveContext&, ArchiveEntryWriter*);
bool readPlazEntry(LoadContext&, ArchiveEntry*);
bool writePlazEntry(SaveContext&, ArchiveEntryWriter*);
bool makeLoadedPlayers(LoadContext&, ArchiveEntry*);
bool settleUnitsBeforeSave(SaveContext&, ArchiveEntryWriter*);
bool readLockEntry(LoadContext&, ArchiveEntry*);
bool writeLockEntry(SaveContext&, ArchiveEntryWriter*);
bool readKntdEntry(LoadContext&, ArchiveEntry*);
bool writeKntdEntry(SaveContext&, ArchiveEntryWriter*);
bool readMssnEntry(LoadContext&, ArchiveEntry*);
bool writeMssnEntry(SaveContext&, ArchiveEntryWriter*);
bool readScrpEntry(LoadContext&, ArchiveEntry*);
bool writeScrpEntry(SaveContext&, ArchiveEntryWriter*);
bool readUtxtEntry(LoadContext&, ArchiveEntry*);
bool writeUtxtEntry(SaveContext&, ArchiveEntryWriter*);
bool writeSmpiEntry(SaveContext&, ArchiveEntryWriter*);
bool writeHeadEntry(SaveContext&, ArchiveEntryWriter*);
bool writeShotEntry(SaveContext&, ArchiveEntryWriter*);
bool anyScriptChosen(const SaveContext&);

// Marks the time a map is loaded (GameSession::loadingFlag); nests.
struct LoadingScope {
    LoadingScope() : before(GameSession::loadingFlag) { GameSession::loadingFlag = true; }
    ~LoadingScope() { GameSession::loadingFlag = before; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
    bool before;
};

// The standard template of a player's knight: a KnightTemplates record of the
// player's party that its level and reputation have reached, drawn at random.
KnightTemplateData standardKnightTemplate(GameSession& session, uint8_t playerId);
