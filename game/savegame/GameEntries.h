// The game entries of map and mission archives that come from the game
// session alone: one writer and one reader per entry, next to each other.
// Readers treat the archive as outside input: every loop ends at the first
// short read, counts and ids are checked before use, and what does not fit
// the data model is logged and dropped.
#pragma once

#include "game/map/ObjectEntry.h"
#include "game/db/DataBase.h"
#include "zk3archive/Archive.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class EntryReader;
class EntryWriter;
class GameSession;

namespace GameEntryTags {
constexpr uint32_t Head = makeArchiveTag('h', 'e', 'a', 'd');
constexpr uint32_t Shot = makeArchiveTag('s', 'h', 'o', 't');
constexpr uint32_t Terr = makeArchiveTag('t', 'e', 'r', 'r');
constexpr uint32_t Mine = makeArchiveTag('m', 'i', 'n', 'e');
constexpr uint32_t Play = makeArchiveTag('p', 'l', 'a', 'y');
constexpr uint32_t Plaz = makeArchiveTag('p', 'l', 'a', 'z');
constexpr uint32_t Dipl = makeArchiveTag('d', 'i', 'p', 'l');
constexpr uint32_t Eres = makeArchiveTag('e', 'r', 'e', 's');
constexpr uint32_t Euni = makeArchiveTag('e', 'u', 'n', 'i');
constexpr uint32_t Efam = makeArchiveTag('e', 'f', 'a', 'm');
constexpr uint32_t Esto = makeArchiveTag('e', 's', 't', 'o');
constexpr uint32_t Work = makeArchiveTag('w', 'o', 'r', 'k');
constexpr uint32_t Mssn = makeArchiveTag('m', 's', 's', 'n');
constexpr uint32_t Addg = makeArchiveTag('a', 'd', 'd', 'g');
constexpr uint32_t Scrp = makeArchiveTag('s', 'c', 'r', 'p');
constexpr uint32_t Utxt = makeArchiveTag('u', 't', 'x', 't');
constexpr uint32_t Lock = makeArchiveTag('l', 'o', 'c', 'k');
constexpr uint32_t Kntd = makeArchiveTag('k', 'n', 't', 'd');
constexpr uint32_t Smpi = makeArchiveTag('s', 'm', 'p', 'i');
} // namespace GameEntryTags

namespace GameEntryLimits {
constexpr uint32_t DiplomacyRecords = 28; // one per pair of the eight players
constexpr uint32_t MaxPlayerRecords = 8;
constexpr uint32_t PlayRecordSize = 84;
constexpr uint32_t MaxStoreRecordAmount = 255;
constexpr uint16_t MineVersion = 2;
constexpr uint32_t OldWorkVersion = 0x2001; // header versions below read 'work' as pairs
} // namespace GameEntryLimits

// Saved object id -> the unit that loading made for it (0: none was made).
using UnitIdMap = std::map<ObjectId, RecordHandle>;

// A knight re-created from 'euni': its saved id, the new unit and its cell.
using KnightFound = std::function<void(ObjectId savedId, RecordHandle unit, uint8_t x, uint8_t y)>;

void writeMineEntry(GameSession& session, EntryWriter& out);
void writeDiplEntry(GameSession& session, EntryWriter& out);
void writeEresEntry(GameSession& session, EntryWriter& out);
void writeEuniEntry(GameSession& session, EntryWriter& out);
void writeEfamEntry(GameSession& session, EntryWriter& out);
void writeEstoEntry(GameSession& session, EntryWriter& out);
void writeWorkEntry(GameSession& session, EntryWriter& out);

void readMineEntry(GameSession& session, EntryReader& in);
void readDiplEntry(GameSession& session, EntryReader& in);
void readEresEntry(GameSession& session, EntryReader& in);
void readEuniEntry(GameSession& session, EntryReader& in, UnitIdMap& units, const KnightFound& knight);
void readEfamEntry(GameSession& session, EntryReader& in, const UnitIdMap& units);
void readEstoEntry(GameSession& session, EntryReader& in, const UnitIdMap& units);
void readWorkEntry(GameSession& session, EntryReader& in, const UnitIdMap& units, uint32_t headerVersion);

// The unit made for a saved id; 0 for none.
RecordHandle translateUnitId(const UnitIdMap& units, ObjectId savedId);
