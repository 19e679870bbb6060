// The table of a save's entries and the two walks over one row.
#include "game/savegame/SaveEntries.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "game/db/DataBase.h"
#include "game/goals/MissionGoalLoading.h"
#include "game/map/MapStore.h"
#include "game/map/ObjectManager.h"
#include "game/savegame/MapHeader.h"
#include "zk3archive/Archive.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using namespace GameEntryTags;

// The session's entries that read and write through the entry streams alone.
template <void (*Write)(GameSession&, EntryWriter&)>
bool written(SaveContext& c, ArchiveEntryWriter* writer)
{
    EntryWriter out(writer);
    Write(c.session, out);
    return out.flush();
}

template <void (*Read)(GameSession&, EntryReader&)>
bool read(LoadContext& c, ArchiveEntry* entry)
{
    EntryReader in(entry);
    Read(c.session, in);
    return true;
}

template <void (*Read)(GameSession&, EntryReader&, const UnitIdMap&)>
bool readWithUnits(LoadContext& c, ArchiveEntry* entry)
{
    EntryReader in(entry);
    Read(c.session, in, c.units);
    return true;
}

bool readEuni(LoadContext& c, ArchiveEntry* entry)
{
    EntryReader in(entry);
    // A knight gets its player's standard template, drawn while the units are made.
    readEuniEntry(c.session, in, c.units, [&](ObjectId savedId, RecordHandle unit, uint8_t x, uint8_t y) {
        KnightTemplate t;
        t.data = standardKnightTemplate(c.session, PlayerId(objectOwner(savedId)));
        t.objectId = c.session.getUnitsObjectId(unit);
        t.cellX = x;
        t.cellY = y;
        t.knightType = supertypes::Knights;
        c.editor.knightTemplates.push_back(t);
    });
    return true;
}

bool readWork(LoadContext& c, ArchiveEntry* entry)
{
    EntryReader in(entry);
    readWorkEntry(c.session, in, c.units, c.headerVersion);
    return true;
}

bool withHeader(const SaveContext& c)
{
    return c.header != nullptr;
}

bool withEditor(const SaveContext& c)
{
    return c.editor != nullptr;
}

bool withPlayers(const SaveContext& c)
{
    return c.editor && !c.editor->players.empty();
}

constexpr Documents Both = Documents::Both;
constexpr Documents Mission = Documents::Mission;
constexpr Documents Map = Documents::Map;

// The order of the rows is the order of the file. Loading reads 'play' and
// 'plaz' before it makes the players, the units before what refers to them,
// and the caverns' amounts and the locks last; 'head' and 'shot' are read by
// the list of saves, 'smpi' by the map preview.
const SaveEntry table[] = {
    { Head, nullptr, nullptr, nullptr, writeHeadEntry, Both, 0, withHeader, true },
    { Shot, nullptr, nullptr, nullptr, writeShotEntry, Both, 0, withHeader, true },
    { Terr, "entry: terr", nullptr, readTerrEntry, writeTerrEntry, Both, 1, nullptr, true },
    { Mine, "entry: mine", nullptr, read<readMineEntry>, written<writeMineEntry>, Both, 15 },
    { 0, "editor basics", nullptr, nullptr, settleUnitsBeforeSave, Both, 0 },
    { Play, "entry: play", nullptr, readPlayEntry, writePlayEntry, Both, 2, withEditor },
    { Plaz, "entry: plaz", nullptr, readPlazEntry, writePlazEntry, Both, 3, withEditor },
    { 0, "entry: play", nullptr, makeLoadedPlayers, nullptr, Both, 4 },
    { Dipl, "entry: dipl", nullptr, read<readDiplEntry>, written<writeDiplEntry>, Mission, 5 },
    { Eres, "entry: eres", nullptr, read<readEresEntry>, written<writeEresEntry>, Both, 6 },
    { Euni, "entry: euni", nullptr, readEuni, written<writeEuniEntry>, Both, 7 },
    { Efam, "entry: efam", nullptr, readWithUnits<readEfamEntry>, written<writeEfamEntry>, Mission, 8 },
    { Esto, "entry: esto", nullptr, readWithUnits<readEstoEntry>, written<writeEstoEntry>, Mission, 9 },
    { Work, "entry: work", nullptr, readWork, written<writeWorkEntry>, Mission, 10 },
    { Mssn, "entry: mssn", nullptr, readMssnEntry, writeMssnEntry, Mission, 12 },
    { Scrp, "EditInGameState::savePlayerScripts", "EditInGameState::loadScriptsFromArchive", readScrpEntry,
      writeScrpEntry, Mission, 14, anyScriptChosen },
    { Utxt, "EditInGameState::saveUserTexts", "EditInGameState::loadUserTexts", readUtxtEntry, writeUtxtEntry,
      Mission, 13 },
    { Lock, "entry: lock", nullptr, readLockEntry, writeLockEntry, Mission, 16 },
    { Kntd, "entry: kntd", nullptr, readKntdEntry, writeKntdEntry, Mission, 11, withPlayers },
    { Smpi, "entry: smpi", nullptr, nullptr, writeSmpiEntry, Map, 0 },
};

// The largest entry of each kind that its format allows, given what a map and
// its data can hold; anything larger is damage, refused before it is read.
// Records that name objects are bounded by the players' object stores,
// other records by what one database can hold.
constexpr uint64_t MaxObjects = uint64_t(MapStore::PlayerCount) * OwnedObjectLimit;
constexpr uint64_t MaxRecords = uint64_t(DataBase::MAX_PAGES) * DataBase::PAGE_SIZE / sizeof(RecordHeader);
constexpr uint64_t MaxPlayers = GameEntryLimits::MaxPlayerRecords;
constexpr uint64_t MaxByteCount = 255;
// User texts and script files have no bound of their own; the editor's are
// a few kilobytes.
constexpr uint64_t MaxUserText = 1u << 20;
// Every terrain section once: the raw words, a cell stream with an attribute
// record before each cell, the longest feature blocks, the end tag.
constexpr uint64_t LargestTerrain = (4 + 8 + 4 * uint64_t(MapStore::CellCount))
    + (4 + 8 + 6 * uint64_t(MapStore::CellCount)) + (4 + MapStore::AreaCount * (4 + uint64_t(MaxFeatureBlockSize)))
    + 4;

struct EntryLimit {
    uint32_t tag;
    uint64_t largest;
};

const EntryLimit entryLimits[] = {
    { Head, MapHeader::Size },
    { Shot, ThumbnailBytes },
    { Terr, LargestTerrain },
    { Mine, 2 + 12 * MaxObjects },
    { Play, 4 + MaxPlayers * GameEntryLimits::PlayRecordSize },
    { Plaz, 2 + MaxByteCount },
    { Dipl, 1 + MaxByteCount * 3 },
    { Eres, 4 * uint64_t(OwnedObjectLimit) }, // the resource player's objects
    { Euni, 4 + 9 * MaxObjects },             // a sub-unit's record is shorter than a unit's
    { Efam, 4 + 5 * MaxRecords + 4 * MaxObjects },
    { Esto, 4 + 7 * MaxRecords },
    { Work, 8 * MaxObjects }, // the older layout, a pair per employee, is the longer
    { Mssn, MISSION_BLOCK_A + MISSION_BLOCK_B },
    { Addg, 4 + MAX_EXTRA_CONDITIONS * sizeof(GoalTextBlock) },
    { Scrp, 4 + MaxPlayers * (4 + SCRIPT_NAME_FIELD + 4 + MaxUserText) },
    { Utxt, 4 * (4 + MaxUserText) + 4 },
    { Lock, 4 + MaxPlayers * (1 + 4 + 4 + 2 * 65536) }, // each type id locked once
    { Kntd, 4 + (4 + 2 + KNIGHT_TEMPLATE_DATA + 2) * MaxPlayers * OwnedObjectLimit },
    { Smpi, 8 + 128 * 128 * 4 },
};

std::string tagText(uint32_t tag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(tag >> shift);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

// A trace step where the row names one.
struct OptionalTrace {
    explicit OptionalTrace(const char* text)
    {
        if (text)
            scope.emplace(text);
    }
    std::optional<TraceScope> scope;
};

} // namespace

std::span<const SaveEntry> saveEntries()
{
    return table;
}

std::vector<const SaveEntry*> loadOrder()
{
    std::vector<const SaveEntry*> rows;
    for (const SaveEntry& row : table)
        if (row.read)
            rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](const SaveEntry* a, const SaveEntry* b) { return a->loadStep < b->loadStep; });
    return rows;
}

bool isSaveEntryTag(uint32_t tag)
{
    return tag != 0 && std::any_of(std::begin(table), std::end(table), [&](const SaveEntry& row) { return row.tag == tag; });
}

const SaveEntry& saveEntry(uint32_t tag)
{
    return *std::find_if(std::begin(table), std::end(table), [&](const SaveEntry& row) { return row.tag == tag; });
}

uint64_t largestEntrySize(uint32_t tag)
{
    for (const EntryLimit& limit : entryLimits)
        if (limit.tag == tag)
            return limit.largest;
    return std::numeric_limits<uint64_t>::max();
}

bool saveEntryFits(Archive* archive, uint32_t tag, const char* name)
{
    uint64_t size = 0;
    if (!archive->getEntrySize(tag, name, &size) || size <= largestEntrySize(tag))
        return true;
    logPrintf("entry '%s' of %s is damaged: %llu bytes, more than its kind can hold (%llu)\n", tagText(tag).c_str(),
              name, static_cast<unsigned long long>(size), static_cast<unsigned long long>(largestEntrySize(tag)));
    return false;
}

bool openSaveEntry(Archive* archive, uint32_t tag, const char* name, ArchiveEntry** entry)
{
    *entry = nullptr;
    return saveEntryFits(archive, tag, name) && archive->openEntry(tag, name, entry) && *entry;
}

namespace {

// The archive states the size of an entry it holds even when the entry's
// data cannot be read.
bool holdsSaveEntry(Archive* archive, uint32_t tag, const char* name)
{
    uint64_t size = 0;
    return archive->getEntrySize(tag, name, &size);
}

// The entry is absent, or it reads whole; the archive logs the damage of one that does not.
bool saveEntryReads(Archive* archive, uint32_t tag, const char* name)
{
    ArchiveEntry* entry = nullptr;
    if (openSaveEntry(archive, tag, name, &entry)) {
        entry->release();
        return true;
    }
    return !holdsSaveEntry(archive, tag, name);
}

// Made anew from the screen or the map at every save, with nothing of the user's in them.
bool remadeAtEverySave(uint32_t tag)
{
    return tag == Shot || tag == Smpi;
}

} // namespace

bool saveEntriesSound(Archive* archive, const char* name)
{
    // The stated sizes first: a save refused for them has none of its entries read.
    const bool fit = std::all_of(std::begin(entryLimits), std::end(entryLimits),
                                 [&](const EntryLimit& limit) { return saveEntryFits(archive, limit.tag, name); });
    if (!fit)
        return false;
    for (const EntryLimit& limit : entryLimits) {
        if (saveEntryReads(archive, limit.tag, name))
            continue;
        if (remadeAtEverySave(limit.tag)) {
            logPrintf("entry '%s' of %s cannot be read; the next save makes it anew\n", tagText(limit.tag).c_str(), name);
            continue;
        }
        // Taken as absent, what it holds would be gone from the document and from its next save.
        logPrintf("entry '%s' of %s is there but cannot be read; the save is not loaded\n", tagText(limit.tag).c_str(),
                  name);
        return false;
    }
    return true;
}

bool writeSaveEntry(const SaveEntry& row, SaveContext& c)
{
    if (row.tag == 0) {
        OptionalTrace step(row.trace);
        return row.write(c, nullptr);
    }
    ArchiveEntryWriter* writer = nullptr;
    if (!c.archive->createEntry(row.tag, c.name, &writer) || !writer)
        return !row.required;
    bool whole = false;
    try {
        OptionalTrace step(row.trace);
        whole = row.write(c, writer);
    } catch (...) {
        writer->release();
        throw;
    }
    writer->release();
    return whole;
}

bool readSaveEntry(const SaveEntry& row, LoadContext& c)
{
    OptionalTrace step(row.readTrace ? row.readTrace : row.trace);
    if (row.tag == 0)
        return row.read(c, nullptr);
    ArchiveEntry* entry = nullptr;
    if (!openSaveEntry(c.archive, row.tag, c.name, &entry))
        return !row.required && !holdsSaveEntry(c.archive, row.tag, c.name);
    bool whole = false;
    try {
        whole = row.read(c, entry);
    } catch (...) {
        entry->release();
        throw;
    }
    entry->release();
    return whole;
}
