// The table of a save's entries and the two walks over one row.
#include "game/savegame/SaveEntries.h"

#include "functional/framework/Trace.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "game/savegame/MapHeader.h"
#include "zk3archive/Archive.h"

#include <algorithm>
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
    if (!c.archive->openEntry(row.tag, c.name, &entry) || !entry)
        return !row.required;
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
