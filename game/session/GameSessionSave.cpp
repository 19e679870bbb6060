// Writing the game entries of the current document into an archive that the
// map file code opened and already gave its header and thumbnail.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/ArchiveIdentifier.h"
#include "functional/fs/EntryWriter.h"
#include "game/goals/MissionRecord.h"
#include "game/session/GameEntries.h"
#include "game/state/EditInGameState.h"
#include "game/map/Minimap.h"
#include "zk3archive/Archive.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace GameEntryTags;
using namespace GameEntryLimits;

// Writes the game entries of a save into an archive that is already open. save() first sets the
// archive identifier from the document kind. It then creates entries in a fixed order through the
// entry lambda, which opens, traces and releases one writer per entry, and most entries go through
// fields, which wraps that writer in an EntryWriter and flushes it. Terrain and mine come first;
// the editor basics step then links units to dwellings and employers before the player and economy
// entries are written. Mission documents add mission-only entries, while other documents add a
// minimap preview instead. Any exception rolls the archive back and is rethrown.
constexpr uint32_t PlayerNameField = 32;
constexpr uint32_t PreviewSize = 128;
constexpr char DefaultBriefingImage[] = "userbrfstd.tga";

// Truncates toward zero, then keeps the low 16 bits: 12.9 gives 12, -0.5 gives 0, and -1.2 gives
// -1, which becomes 65535.
uint16_t cellOf(float position)
{
    return uint16_t(int32_t(std::trunc(position)));
}

void writePlayEntry(GameSession& s, EditInGameState& editor, EntryWriter& out)
{
    // Player slots are read from index 1 to count, so players[0] is never written and at most 8
    // records follow the count.
    const int count = std::min<int>(editor.playerCount, 8);
    out.u32(uint32_t(count));
    for (int i = 1; i <= count; ++i) {
        const PlayerData& player = editor.players[i];
        const void* data = s.getRecordData(player.playerHandle);
        const std::string name = readText(data, Fields::Players::Name);
        const PlayerId id = s.getPlayerId(player.playerHandle);
        logPrintf("Saving player: %s, SYNC: %d ...\n", name.c_str(), int(id));
        const uint16_t flags = readField(data, Fields::Players::PlayerFlags);
        out.u8(id);
        // Three zero bytes pad the one-byte id out to four.
        out.zeros(3);
        // A player without a tribe writes tribe id 0.
        out.u32(player.tribe ? readField(s.getRecordData(player.tribe), Fields::Tribes::TribeId) : 0);
        out.u8((flags & Fields::Players::AiPlayer) ? 1 : 0);
        // The name takes a fixed PlayerNameField-wide slot, so every record keeps the same length.
        out.text(name, PlayerNameField);
        out.u16(cellOf(player.startPos.x));
        out.u16(cellOf(player.startPos.y));
        out.u8(player.colour);
        out.zeros(30);
        out.u32(uint32_t(player.reputation));
        out.u32(uint32_t(player.godsMood));
        // Ties the widths written above to PlayRecordSize: 1+3+4+1+32+2+2+1+30+4+4 gives 84 bytes
        // per player.
        static_assert(1 + 3 + 4 + 1 + PlayerNameField + 2 + 2 + 1 + 30 + 4 + 4 == PlayRecordSize);
    }
}

void writePlazEntry(EditInGameState& editor, EntryWriter& out)
{
    const int count = std::min<int>(editor.playerCount, 8);
    // A zero byte and a one-byte player count come first, followed by one 0 or 1 status byte per
    // player.
    out.u8(0);
    out.u8(uint8_t(count));
    for (int i = 1; i <= count; ++i)
        out.u8(editor.players[i].statusFlag ? 1 : 0);
}

void writeTypeList(EntryWriter& out, const std::vector<uint16_t>& first, const std::vector<uint16_t>* second = nullptr)
{
    // The count covers both lists together, followed by the ids of first and then second: 2
    // buildings and 3 inventions give a count of 5 followed by five u16 values.
    out.u32(uint32_t(first.size() + (second ? second->size() : 0)));
    for (uint16_t id : first)
        out.u16(id);
    if (second)
        for (uint16_t id : *second)
            out.u16(id);
}

void writeLockEntry(GameSession& s, EditInGameState& editor, EntryWriter& out)
{
    const int count = std::min<int>(editor.playerCount, 8);
    out.u32(uint32_t(count));
    for (int i = 1; i <= count; ++i) {
        const PlayerData& player = editor.players[i];
        out.u8(s.getPlayerId(player.playerHandle));
        writeTypeList(out, player.lockedUnits);
        // Buildings and inventions share one list and one count, written after the separate unit
        // list.
        writeTypeList(out, player.lockedBuildings, &player.lockedInventions);
    }
}

void writeKntdEntry(EditInGameState& editor, EntryWriter& out)
{
    // The count comes from getTotalKnightTemplateCount, not from this loop, which covers only
    // players 1 to min(playerCount, 8).
    out.u32(uint32_t(editor.getTotalKnightTemplateCount()));
    for (int i = 1; i <= std::min<int>(editor.playerCount, 8); ++i)
        for (const KnightTemplate& t : editor.players[i].knightTemplates) {
            out.u32(t.objectId);
            out.u8(t.cellX);
            out.u8(t.cellY);
            // The template data is written raw, with no length prefix of its own in this entry.
            out.bytes(t.data.data(), uint32_t(t.data.size()));
            out.u16(t.knightType);
        }
}

void writeMssnEntry(const MissionRecord& mission, EntryWriter& out)
{
    // Works on a copy so that filling in the default image leaves the mission record unchanged.
    std::array<uint8_t, MISSION_BLOCK_A> blockA = mission.blockA;
    // A zero byte at the image offset means no briefing image is set; the default name is copied
    // together with its terminating zero.
    if (blockA[MISSION_IMAGE_OFFSET] == 0)
        std::memcpy(blockA.data() + MISSION_IMAGE_OFFSET, DefaultBriefingImage, sizeof DefaultBriefingImage);
    out.bytes(blockA.data(), uint32_t(blockA.size()));
    out.bytes(mission.blockB.data(), uint32_t(mission.blockB.size()));
}

void writeSmpiEntry(GameSession& s, EntryWriter& out)
{
    SurfaceDesc minimap;
    buildMinimapBitmap(&minimap, &s.mapStore);
    // The entry has already been created by then, so without minimap pixels it stays empty.
    if (!minimap.pixels)
        return;
    // Zeroed first: a map too small to shrink leaves the buffer as it is.
    std::vector<uint32_t> preview(PreviewSize * PreviewSize, 0);
    // Scales the whole minimap into a 128 by 128 buffer with a row stride of 128 pixels.
    shrinkImage(int(PreviewSize), int(PreviewSize), minimap.width, minimap.height, int(PreviewSize),
                static_cast<const uint32_t*>(minimap.pixels), preview.data());
    // The minimap buffer is freed before writing, because only preview is read from here on.
    _deallocate(minimap.pixels);
    // Width and height come first, then 16384 pixels of four bytes each, row by row.
    out.u32(PreviewSize);
    out.u32(PreviewSize);
    for (uint32_t pixel : preview)
        out.u32(pixel);
}

} // namespace

// Returns false on a null argument or when nothing is bound. It also returns false if the terrain
// entry is refused or fails, or if any fields-written entry fails to flush; other refused entries
// do not clear the result.
bool GameSession::save(const char* name, Archive* archive)
{
    // Without a database there is no document to write.
    if (!name || !archive || !bound())
        return false;
    try {
        EditInGameState* editor = currentEditState();
        // Only an editor that says mission yields a mission save; with no editor the document is
        // saved as an infinite map.
        const int32_t kind = editor && editor->documentKind == DOCUMENT_MISSION ? DOCUMENT_MISSION : DOCUMENT_INFINITE_MAP;
        uint8_t identifier[16];
        archive->setIdentifier(makeArchiveIdentifier(kind, identifier));

        bool complete = true;
        // Writes one entry; false when the archive refused it.
        auto entry = [&](uint32_t tag, const char* trace, auto&& write) {
            ArchiveEntryWriter* writer = nullptr;
            // Fails when the archive refuses the entry or gives no writer; nothing has been
            // written at that point.
            if (!archive->createEntry(tag, name, &writer) || !writer)
                return false;
            // The writer is released on both paths; after an exception it is released first and
            // the exception is rethrown so that the outer handler rolls back.
            try {
                TraceScope step(trace);
                write(writer);
            } catch (...) {
                writer->release();
                throw;
            }
            writer->release();
            return true;
        };
        auto fields = [&](auto&& write) {
            // Copies write so the returned callable owns it, while complete is still shared by
            // reference.
            return [&, write](ArchiveEntryWriter* writer) {
                EntryWriter out(writer);
                write(out);
                // A failed flush marks the save incomplete, but entry still reports the entry as
                // written.
                if (!out.flush())
                    complete = false;
            };
        };

        // A refused terrain entry and a failed saveTerrain both clear complete; this is the only
        // entry whose refusal does.
        if (!entry(Terr, "entry: terr", [&](ArchiveEntryWriter* w) { complete = mapStore.saveTerrain(w) && complete; }))
            complete = false;
        entry(Mine, "entry: mine", fields([&](EntryWriter& out) { writeMineEntry(*this, out); }));
        {
            TraceScope step("editor basics");
            // Runs after terrain and mine and before the player entries, so units of class 1 get a
            // dwelling and an employer where one is missing and a best choice exists.
            analyzeTerrain(false);
            for (RecordHandle unit = database->firstRecord(tables.Units); unit;
                 unit = database->nextRecord(tables.Units, unit)) {
                const RecordHandle properties = database->getParent(unit, relations.Property2Unit);
                if (!properties || readField(getRecordData(properties), Fields::UnitProperties::UnitClass) != 1)
                    continue;
                const RecordHandle family = database->getParent(unit, relations.family2unit);
                // A unit needs a dwelling when it has no family, or when its family has no
                // dwelling.
                if (needsUnitADwelling(unit) && (!family || !database->getParent(family, relations.dwelling2family)))
                    if (const RecordHandle dwelling = getBestDwelling(unit))
                        setUnitsDwelling(unit, dwelling, true);
                if (needsUnitAnEmployer(unit) && !database->getParent(unit, relations.Employer2Unit))
                    if (const RecordHandle employer = getBestEmployer(unit))
                        setUnitsEmployer(unit, employer, true);
            }
        }
        if (editor) {
            // Play and plaz need the editor's player table, so they are skipped without an editor.
            entry(Play, "entry: play", fields([&](EntryWriter& out) { writePlayEntry(*this, *editor, out); }));
            entry(Plaz, "entry: plaz", fields([&](EntryWriter& out) { writePlazEntry(*editor, out); }));
        }
        if (kind == DOCUMENT_MISSION)
            entry(Dipl, "entry: dipl", fields([&](EntryWriter& out) { writeDiplEntry(*this, out); }));
        entry(Eres, "entry: eres", fields([&](EntryWriter& out) { writeEresEntry(*this, out); }));
        entry(Euni, "entry: euni", fields([&](EntryWriter& out) { writeEuniEntry(*this, out); }));
        if (kind == DOCUMENT_MISSION) {
            entry(Efam, "entry: efam", fields([&](EntryWriter& out) { writeEfamEntry(*this, out); }));
            entry(Esto, "entry: esto", fields([&](EntryWriter& out) { writeEstoEntry(*this, out); }));
            entry(Work, "entry: work", fields([&](EntryWriter& out) { writeWorkEntry(*this, out); }));
            // The editor is non-null here, since the kind is a mission only when an editor exists.
            entry(Mssn, "entry: mssn", fields([&](EntryWriter& out) { writeMssnEntry(editor->mission, out); }));
            // Optional entries: a refused one loses no other.
            editor->savePlayerScripts(archive, name);
            editor->saveUserTexts(archive, name);
            entry(Lock, "entry: lock", fields([&](EntryWriter& out) { writeLockEntry(*this, *editor, out); }));
            // Knight templates are written only when there is at least one player.
            if (editor->playerCount > 0)
                entry(Kntd, "entry: kntd", fields([&](EntryWriter& out) { writeKntdEntry(*editor, out); }));
        } else {
            // Documents that are not missions store a minimap preview instead.
            entry(Smpi, "entry: smpi", fields([&](EntryWriter& out) { writeSmpiEntry(*this, out); }));
        }
        return complete;
    } catch (...) {
        addTraceEntry("GameSession::save");
        // Any exception, including one from a writer, undoes the archive changes before it is
        // rethrown.
        archive->rollback();
        throw;
    }
}
