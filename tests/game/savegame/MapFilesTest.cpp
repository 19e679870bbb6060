// Saving and loading maps and missions through real archive files on the
// packed sample data: round trips, entry sets, and failures that keep both
// the file and the editor's document as they were.
#include "fixtures/ArchiveFiles.h"
#include "fixtures/MemoryArchive.h"
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "functional/fs/ArchiveIdentifier.h"
#include "functional/fs/StringTable.h"
#include "functional/random/CRandom.h"
#include "game/goals/MissionRecord.h"
#include "game/savegame/GameEntries.h"
#include "game/savegame/SaveEntries.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace GameEntryTags;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes; the failed-save test compares these before and after each
// save attempt.
std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entries of one save in tag order, and the archive's identifier.
struct SavedEntries {
    // A std::map keyed by tag, so iteration, and with it entryDigests' output, runs in ascending
    // tag value rather than in the order of the file.
    std::map<uint32_t, std::vector<uint8_t>> entries;
    std::vector<uint8_t> identifier;
};

// True when the entry exists; its bytes then in `bytes`.
bool readEntry(Archive* archive, uint32_t tag, const char* section, std::vector<uint8_t>& bytes)
{
    // Appends to `bytes` in 4096-byte chunks until a read fails or returns nothing; a false return
    // means only that the entry could not be opened.
    ArchiveEntry* entry = nullptr;
    if (!archive->openEntry(tag, section, &entry))
        return false;
    uint8_t buffer[4096];
    uint32_t got = 0;
    while (entry->read(sizeof buffer, buffer, &got) && got > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    entry->release();
    return true;
}

// Collects only the sixteen tags listed below, so entries such as Addg or Utxt never appear here.
// An archive that will not open gives a result with no entries and no identifier.
SavedEntries readSave(const fs::path& path, const char* section)
{
    SavedEntries out;
    ArchiveSystem* system = nullptr;
    getArchiveSystem(&system);
    Archive* archive = nullptr;
    if (!system->openArchive(path.string().c_str(), &archive)) {
        system->release();
        return out;
    }
    for (uint32_t tag : { Head, Shot, Terr, Mine, Play, Plaz, Dipl, Eres, Euni, Efam, Esto, Work, Mssn, Lock, Kntd, Smpi }) {
        std::vector<uint8_t> bytes;
        if (readEntry(archive, tag, section, bytes))
            out.entries[tag] = std::move(bytes);
    }
    uint8_t id[16];
    archive->getIdentifier(id);
    out.identifier.assign(id, id + 16);
    archive->release();
    system->release();
    return out;
}

// Each test starts a fresh editor through StartedEditor and its start lines; the helpers reach the
// editor's GameSession, look up unit-type records by an id cut to 16 bits, and create units at a
// cell with the extra arguments 1 and 0.
struct MapFiles : StartedEditor {
    void SetUp() override
    {
        StartedEditor::SetUp();
        runStartLines();
        ASSERT_NE(editor(), nullptr);
    }
    GameSession& s() const { return *editor()->getSession(); }
    RecordHandle props(uint32_t typeId) const { return s().findUnitTypeRecord(uint16_t(typeId)); }
    RecordHandle unit(PlayerId owner, uint32_t typeId, Point<int> cell) const
    {
        return s().newUnit(owner, props(typeId), cell, 1, 0);
    }

    // Two players, units with sub-units, a family in its dwelling, a store of
    // 300, an employment, a knight with its template, a war, locks, a
    // resource and an animal, and a goal naming a unit.
    void buildMission()
    {
        GameSession& g = s();
        // Player 5's 40-character name is longer than its saved field, which the round-trip test
        // checks still ends in a NUL.
        const RecordHandle p4 = g.newPlayer(4, 100, "North", false, 1, 0, false);
        const RecordHandle p5 = g.newPlayer(5, 200, std::string(40, 'S'), true, 1, 1, false);
        ASSERT_NE(p4, 0u);
        ASSERT_NE(p5, 0u);
        editor()->fillPlayerData();
        editor()->setEditorMode(DOCUMENT_MISSION);
        g.setDiplomaticRelation(p4, p5, 3);
        // The hut becomes the head's dwelling, head and spouse share a new family record, and the
        // store gets 300 of resource type 11.
        const RecordHandle hut = unit(4, 85, { 40, 40 });
        const RecordHandle head = unit(4, 45, { 42, 42 });
        const RecordHandle spouse = unit(4, 73, { 43, 42 });
        const RecordHandle family = g.database->newRecord(g.tables.Families);
        g.setUnitsFamily(family, head);
        g.setUnitsFamily(family, spouse);
        g.setUnitsDwelling(head, hut, true);
        const RecordHandle store = unit(4, 94, { 60, 40 });
        g.addResourceToUnit(store, props(11), 300);
        const RecordHandle workplace = unit(4, 95, { 50, 60 });
        const RecordHandle worker = unit(4, 46, { 52, 60 });
        g.setUnitsEmployer(worker, workplace, true);
        // newUnit given the ship record in place of a cell puts the two units inside it, as the
        // ship's sub-units.
        const RecordHandle ship = unit(5, 61, { 100, 100 });
        g.newUnit(5, props(45), ship, 0, 0);
        g.newUnit(5, props(46), ship, 0, 0);
        const RecordHandle knight = unit(5, 60, { 110, 100 });
        ASSERT_NE(knight, 0u);
        // The template ties the standard template data for player 5 to the knight's object id and
        // cell; after a load it comes back from 'kntd'.
        KnightTemplate t;
        t.data = editor()->makeStandardTemplate(5);
        t.objectId = g.getUnitsObjectId(knight);
        t.cellX = 110;
        t.cellY = 100;
        ASSERT_TRUE(editor()->newKnightTemplate(t));
        unit(3, 36, { 20, 20 });
        unit(2, 40, { 22, 20 });
        // Unit id 900 is at or past 769, so a save and load drop it and only 45 comes back.
        editor()->players[1].lockedUnits = { 45, 900 };
        editor()->players[1].lockedBuildings = { 85 };
        editor()->players[1].lockedInventions = { 150 };
        // The goal is copied with its NUL into blockA and names the head by object id; a load can
        // renumber that id, so the tests check only the goal's prefix.
        namedUnit = g.getUnitsObjectId(head);
        const std::string goal = "unit-alive([" + std::to_string(namedUnit) + "])";
        std::memcpy(editor()->mission.blockA.data(), goal.c_str(), goal.size() + 1);
    }

    // A fresh temporary folder per test holds every archive the test writes.
    TempFolder folder;
    ObjectId namedUnit = 0;
};

// A 64-bit FNV-1a digest of each game entry but the header and the shot
// (which carry the date and the screen), as text:
// "tag:digest tag:digest ...".
std::string entryDigests(const SavedEntries& saved)
{
    std::string out;
    for (const auto& [tag, bytes] : saved.entries) {
        if (tag == Head || tag == Shot)
            continue;
        // FNV-1a over 64 bits: start from the offset basis, then for each byte xor it in and
        // multiply by the FNV prime; the tag prints as 8 hex digits before its digest.
        uint64_t h = 14695981039346656037ull;
        for (uint8_t b : bytes)
            h = (h ^ b) * 1099511628211ull;
        char text[40];
        std::snprintf(text, sizeof text, "%s%08x:%016llx", out.empty() ? "" : " ", tag, (unsigned long long)h);
        out += text;
    }
    return out;
}

// Only the version is set; the loads pass this header with every other field at its default.
MapHeader currentHeader()
{
    MapHeader header;
    header.version = MapHeader::CurrentVersion;
    return header;
}

// The first save comes from the state built in memory; the second and third each follow a load, so
// the byte comparison is between those two, where object ids are already as a load numbers them.
TEST_F(MapFiles, a_mission_saved_loaded_and_saved_again_gives_the_same_game_entries)
{
    buildMission();
    const fs::path first = folder.path() / "first.ca";
    const fs::path second = folder.path() / "second.ca";
    const fs::path third = folder.path() / "third.ca";
    // Each target must already exist as an empty archive; saving to a missing file fails, as the
    // failed-save test shows.
    for (const fs::path& p : { first, second, third })
        ASSERT_TRUE(createEmptyArchive(p.string()));

    ASSERT_TRUE(saveZK3Map(first.string(), "Isle", "sav0", editor()->players[1].playerHandle));
    EXPECT_EQ(editor()->filePath, first.string());
    EXPECT_EQ(editor()->mapName, "Isle");
    const SavedEntries saved = readSave(first, "sav0");
    ASSERT_EQ(saved.entries.count(Terr), 1u);
    EXPECT_EQ(saved.entries.at(Head).size(), MapHeader::Size);
    EXPECT_EQ(saved.entries.at(Shot).size(), ThumbnailBytes);
    // Sizes of the format: 'play' holds 4 bytes and then 84 per player, 'kntd' 4 bytes plus 94 for
    // the one template, and a mission writes no 'smpi' preview.
    EXPECT_EQ(saved.entries.at(Mssn).size(), 1396u);
    EXPECT_EQ(saved.entries.at(Play).size(), 4u + 2 * 84);
    EXPECT_EQ(saved.entries.at(Play)[4 + 84 + 9 + 31], 0) << "a long name keeps its NUL";
    EXPECT_EQ(saved.entries.at(Plaz).size(), 2u + 2);
    EXPECT_EQ(saved.entries.at(Kntd).size(), 4u + 94);
    EXPECT_EQ(saved.entries.count(Smpi), 0u);
    uint8_t missionId[16];
    EXPECT_EQ(saved.identifier, std::vector<uint8_t>(makeArchiveIdentifier(667, missionId), missionId + 16));

    // The load turns the file back into a mission with two players and one knight template, and
    // the locked unit 900 does not come back.
    ASSERT_TRUE(loadZK3Map(first.string().c_str(), "sav0", currentHeader(), "Isle"));
    EXPECT_EQ(editor()->documentKind, DOCUMENT_MISSION);
    EXPECT_EQ(editor()->playerCount, 2);
    EXPECT_EQ(editor()->getTotalKnightTemplateCount(), 1);
    EXPECT_EQ(editor()->players[1].lockedUnits, std::vector<uint16_t>({ 45 }));
    EXPECT_EQ(editor()->players[1].lockedInventions, std::vector<uint16_t>({ 150 }));
    ASSERT_TRUE(saveZK3Map(second.string(), "Isle", "sav0", editor()->players[1].playerHandle));
    ASSERT_TRUE(loadZK3Map(second.string().c_str(), "sav0", currentHeader(), "Isle"));
    EXPECT_EQ(editor()->getTotalKnightTemplateCount(), 1);
    ASSERT_TRUE(saveZK3Map(third.string(), "Isle", "sav0", editor()->players[1].playerHandle));

    const SavedEntries a = readSave(second, "sav0");
    const SavedEntries b = readSave(third, "sav0");
    ASSERT_FALSE(a.entries.empty());
    // Every tag but Head and Shot must be in both saves with equal bytes; the size check after the
    // loop catches a tag that only the third save has.
    for (const auto& [tag, bytes] : a.entries) {
        if (tag == Head || tag == Shot)
            continue;
        ASSERT_EQ(b.entries.count(tag), 1u) << std::hex << tag;
        EXPECT_EQ(bytes, b.entries.at(tag)) << std::hex << tag;
    }
    EXPECT_EQ(a.entries.size(), b.entries.size());
    // The goal names the unit as the loaded game numbers it.
    const std::string goal(reinterpret_cast<const char*>(a.entries.at(Mssn).data()));
    EXPECT_EQ(goal.find("unit-alive(["), 0u) << goal;
}

// The link is relative, pointing at real/mission.ca; the save must write through it into the
// target, leave the link a link, and leave only the target in real/.
TEST_F(MapFiles, a_save_through_a_link_writes_the_file_it_names_and_keeps_the_link)
{
    buildMission();
    fs::create_directories(folder.path() / "real");
    const fs::path target = folder.path() / "real" / "mission.ca";
    const fs::path link = folder.path() / "mission.ca";
    ASSERT_TRUE(createEmptyArchive(target.string()));
    fs::create_symlink(fs::path("real") / "mission.ca", link);

    // Player handle 0 leaves the header without a player name.
    ASSERT_TRUE(saveZK3Map(link.string(), "Isle", "sav0", 0));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("real") / "mission.ca");
    const SavedEntries saved = readSave(target, "sav0");
    EXPECT_EQ(saved.entries.count(Terr), 1u);
    EXPECT_EQ(saved.entries.count(Mssn), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "real"), fs::directory_iterator()), 1)
        << "no temporary file left beside it";
    EXPECT_EQ(editor()->filePath, link.string()) << "the document keeps the name the user chose";
}

// Empty when the file or the entry is missing.
std::vector<uint8_t> entryOf(const fs::path& path, uint32_t tag, const char* section)
{
    const std::optional<std::string> bytes = archiveEntryBytes(path.string(), tag, section);
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
}

TEST_F(MapFiles, entries_the_editor_does_not_write_survive_a_save_and_the_summary_names_every_goal_block)
{
    buildMission();
    const std::string ownGoal = " destroy-opponent(4)";
    // The first 512 bytes are cleared and the goal is copied without its NUL, so the zeros after
    // it end the text.
    std::fill_n(editor()->mission.blockA.begin(), 512, 0);
    std::memcpy(editor()->mission.blockA.data(), ownGoal.c_str(), ownGoal.size());
    const fs::path first = folder.path() / "first.ca";
    const fs::path second = folder.path() / "second.ca";
    for (const fs::path& p : { first, second })
        ASSERT_TRUE(createEmptyArchive(p.string()));
    ASSERT_TRUE(saveZK3Map(first.string(), "Isle", "sav0", 0));

    // Two goal blocks, and an entry of a tag the editor does not know.
    const std::string goals[2] = { " destroy-opponent(5)", " destroyRobberFortress()" };
    // The 'addg' layout: a 32-bit count, then for each block a 512-byte goal text and an empty
    // 512-byte text, 1024 bytes a block.
    ByteWriter addg;
    addg.u32(2);
    for (const std::string& goal : goals)
        addg.text(goal, 512).text("", 512);
    const uint32_t Xtra = makeArchiveTag('x', 't', 'r', 'a');
    const std::vector<uint8_t> xtra = { 1, 2, 3 };
    {
        ArchiveSystem* system = nullptr;
        getArchiveSystem(&system);
        Archive* a = nullptr;
        // Both entries are added to the saved archive afterwards and committed, so the load sees
        // them beside what saveZK3Map wrote.
        ASSERT_TRUE(system->openArchiveForUpdate(first.string().c_str(), &a));
        for (const auto& [tag, bytes] : { std::pair{ Addg, addg.bytes }, std::pair{ Xtra, xtra } }) {
            ArchiveEntryWriter* w = nullptr;
            ASSERT_TRUE(a->createEntry(tag, "sav0", &w));
            uint32_t written = 0;
            w->write(uint32_t(bytes.size()), bytes.data(), &written);
            w->release();
        }
        ASSERT_TRUE(a->commit());
        a->release();
        system->release();
    }

    ASSERT_TRUE(loadZK3Map(first.string().c_str(), "sav0", currentHeader(), "Isle"));
    ASSERT_EQ(editor()->mission.conditionBlocks.size(), 2u);
    // The summary joins the captions with " and ": the mission's own goal first, then each added
    // block in the order of 'addg'.
    const std::string summary = editor()->goalSummary();
    auto caption = [&](const std::string& goal) {
        std::vector<std::list<GoalCaption>> out;
        editor()->goalParser.extractGoalsNice(goal, out, false, &s());
        // The caption is the text of the first goal in the first list the parser returns; an empty
        // result gives an empty caption.
        return out.empty() ? std::string() : out.front().front().text;
    };
    const std::string missionGoal = caption(ownGoal);
    ASSERT_FALSE(missionGoal.empty());
    EXPECT_EQ(summary, missionGoal + " and " + caption(goals[0]) + " and " + caption(goals[1]));

    // Saved under another name, then that save read back.
    ASSERT_TRUE(saveZK3Map(second.string(), "Isle", "sav0", 0));
    // The second save writes 'addg' and the unknown 'xtra' back byte for byte, and its 'utxt'
    // holds the summary.
    EXPECT_EQ(entryOf(second, Addg, "sav0"), addg.bytes);
    EXPECT_EQ(entryOf(second, Xtra, "sav0"), xtra);
    const std::vector<uint8_t> texts = entryOf(second, Utxt, "sav0");
    EXPECT_NE(std::string(texts.begin(), texts.end()).find(summary), std::string::npos);
    ASSERT_TRUE(loadZK3Map(second.string().c_str(), "sav0", currentHeader(), "Isle"));
    EXPECT_EQ(editor()->mission.conditionBlocks.size(), 2u);

    // A new map is another document: nothing of the mission goes into it.
    editor()->setDocument("", "", "");
    const fs::path third = folder.path() / "third.ca";
    ASSERT_TRUE(createEmptyArchive(third.string()));
    ASSERT_TRUE(saveZK3Map(third.string(), "Other", "sav0", 0));
    EXPECT_TRUE(entryOf(third, Addg, "sav0").empty());
}

// With no mission built, the document saves as a map: it gets the 'smpi' preview of 8 + 65536
// bytes and none of the mission tags.
TEST_F(MapFiles, a_map_gets_its_preview_and_no_mission_entries)
{
    const fs::path file = folder.path() / "map.ca";
    ASSERT_TRUE(createEmptyArchive(file.string()));
    ASSERT_TRUE(saveZK3Map(file.string(), "Plain", "sav0", 0));
    const SavedEntries saved = readSave(file, "sav0");
    EXPECT_EQ(saved.entries.count(Smpi), 1u);
    for (uint32_t tag : { Dipl, Efam, Esto, Work, Mssn, Lock, Kntd })
        EXPECT_EQ(saved.entries.count(tag), 0u) << std::hex << tag;
    EXPECT_EQ(saved.entries.at(Smpi).size(), 8u + 65536);
    // Offset 4 is the first byte of the player-name field, and a save with player handle 0 leaves
    // it zero.
    EXPECT_EQ(saved.entries.at(Head)[4], 0) << "no player name";
    ASSERT_TRUE(loadZK3Map(file.string().c_str(), "sav0", currentHeader(), "Plain"));
    EXPECT_EQ(editor()->documentKind, DOCUMENT_INFINITE_MAP);
}

TEST_F(MapFiles, failed_saves_leave_the_file_and_the_document_as_they_were)
{
    buildMission();
    editor()->setDocument("kept.ca", "Kept", "sav1");
    const fs::path foreign = folder.path() / "foreign.ca";
    {
        std::ofstream out(foreign, std::ios::binary);
        // A file that is not an archive this code can open.
        out << "PK\x05\x06 not an archive of ours";
    }
    const fs::path missing = folder.path() / "missing.ca";
    // A non-archive, a missing path and the folder itself must each fail without creating,
    // removing or changing the file and without touching the document's path, name or slot.
    for (const fs::path& p : { foreign, missing, folder.path() }) {
        const bool existed = fs::exists(p);
        // Bytes are taken only from regular files; for the missing path and the folder the content
        // comparison is skipped.
        const std::vector<uint8_t> before = fs::is_regular_file(p) ? fileBytes(p) : std::vector<uint8_t>();
        EXPECT_FALSE(saveZK3Map(p.string(), "Isle", "sav0", 0)) << p;
        EXPECT_EQ(fs::exists(p), existed) << p;
        if (fs::is_regular_file(p)) {
            EXPECT_EQ(fileBytes(p), before) << p;
        }
        EXPECT_EQ(editor()->filePath, "kept.ca");
        EXPECT_EQ(editor()->mapName, "Kept");
        EXPECT_EQ(editor()->saveSlot, "sav1");
    }

    // Refused and cut entries of the session's part: false, so nothing is committed.
    MemoryArchive refusing;
    refusing.refusedTags = { Terr };
    EXPECT_FALSE(saveSessionDocument("sav0", &refusing, nullptr));
    MemoryArchive cutting;
    cutting.shortWriteTags = { Euni };
    EXPECT_FALSE(saveSessionDocument("sav0", &cutting, nullptr));
    MemoryArchive optional;
    optional.refusedTags = { Mine, Kntd };
    EXPECT_TRUE(saveSessionDocument("sav0", &optional, nullptr));
    EXPECT_EQ(optional.find(Mine, "sav0"), nullptr);
    EXPECT_NE(optional.find(Lock, "sav0"), nullptr);
    EXPECT_EQ(optional.commits, 0) << "the caller commits";
}

// A folder that cannot take a save: a file system of a few kilobytes where
// the test may mount one, otherwise a folder without write permission.
struct UnwritableFolder {
    // Root passes permission checks, so as root the folder becomes a 16 KB tmpfs mount that fills
    // up, while other users get a folder with only read and execute for its owner. `usable` is
    // false only when the root mount fails, and the destructor unmounts or gives the owner all
    // permissions back.
    explicit UnwritableFolder(const fs::path& at) : path(at)
    {
        fs::create_directories(path);
        if (geteuid() == 0) {
            mounted = mount("zk3-full", path.c_str(), "tmpfs", 0, "size=16k") == 0;
            usable = mounted;
        } else {
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
            usable = true;
        }
    }
    ~UnwritableFolder()
    {
        if (mounted)
            umount(path.c_str());
        else
            fs::permissions(path, fs::perms::owner_all);
    }
    fs::path path;
    bool mounted = false;
    bool usable = false;
};

TEST_F(MapFiles, failure_boxes_say_what_failed_under_the_map_file_caption)
{
    buildMission();
    // The three strings come from the string table by the ids shown; the save message must exist
    // and differ from the caption.
    const std::string caption = loadTableString(47055);
    const std::string saveFailed = loadTableString(47030);
    const std::string loadFailed = loadTableString(47054);
    ASSERT_FALSE(saveFailed.empty());
    ASSERT_NE(saveFailed, caption);

    UnwritableFolder full(folder.path() / "full");
    // The save half is skipped when no unwritable folder could be made; failure boxes appear on
    // stderr as "[caption] message".
    if (full.usable) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(saveZK3Map((full.path / "mission.ca").string(), "Isle", "sav0", 0));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("[" + caption + "] " + saveFailed), std::string::npos) << log;
    }

    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadZK3Map((folder.path() / "missing.ca").string().c_str(), "sav0", currentHeader(), "X"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[" + caption + "] " + loadFailed), std::string::npos) << log;
}

TEST_F(MapFiles, files_that_hold_no_readable_map_keep_the_session_and_the_document)
{
    buildMission();
    editor()->setDocument("kept.ca", "Kept", "sav1");
    const fs::path noTerrain = folder.path() / "noterr.ca";
    const fs::path damaged = folder.path() / "damaged.ca";
    const fs::path foreign = folder.path() / "foreign.ca";
    {
        std::ofstream out(foreign, std::ios::binary);
        out << "not a zip at all";
    }
    for (const fs::path& p : { noTerrain, damaged }) {
        ASSERT_TRUE(createEmptyArchive(p.string()));
        ArchiveSystem* system = nullptr;
        getArchiveSystem(&system);
        Archive* a = nullptr;
        ASSERT_TRUE(system->openArchiveForUpdate(p.string().c_str(), &a));
        ArchiveEntryWriter* w = nullptr;
        // noterr.ca gets only a 'head' entry and damaged.ca only a 'terr' entry, each of the same
        // six bytes.
        ASSERT_TRUE(a->createEntry(p == damaged ? Terr : Head, "sav0", &w));
        const uint8_t cut[6] = { 4, 0, 0, 0, 0x40, 0 };
        uint32_t written = 0;
        w->write(sizeof cut, cut, &written);
        w->release();
        a->commit();
        a->release();
        system->release();
    }
    // The unit count is taken before the loads: each failing load must leave the session's units,
    // its database, the file path and the two players as they were.
    const uint32_t units = s().database->getRecordCount(s().tables.Units);
    for (const fs::path& p : { noTerrain, damaged, foreign, folder.path() / "missing.ca" }) {
        EXPECT_FALSE(loadZK3Map(p.string().c_str(), "sav0", currentHeader(), "X")) << p;
        ASSERT_NE(s().database, nullptr) << p;
        EXPECT_EQ(s().database->getRecordCount(s().tables.Units), units) << p;
        EXPECT_EQ(editor()->filePath, "kept.ca");
        EXPECT_EQ(editor()->playerCount, 2);
    }
}

// An entry larger than its kind can hold is damage: the load is refused
// with its box before anything is read or shut down. 'terr' carries its map
// and then megabytes of zeros, which its reader would stop before.
TEST_F(MapFiles, a_save_with_an_entry_larger_than_its_kind_allows_is_refused_and_keeps_the_document)
{
    buildMission();
    const fs::path good = folder.path() / "good.ca";
    ASSERT_TRUE(createEmptyArchive(good.string()));
    ASSERT_TRUE(saveZK3Map(good.string(), "Isle", "sav0", 0));
    const SavedEntries saved = readSave(good, "sav0");
    ASSERT_TRUE(saved.entries.count(Terr));
    editor()->setDocument("kept.ca", "Kept", "sav1");
    const uint32_t units = s().database->getRecordCount(s().tables.Units);
    // One at a time: the table reader hands back one shared buffer.
    const std::string caption = loadTableString(47055);
    const std::string box = "[" + caption + "] " + loadTableString(47054);
    // The saved entry, then zeros up to the size.
    auto replaceEntry = [&](const fs::path& path, uint32_t tag, size_t size) {
        std::vector<uint8_t> bytes = saved.entries.count(tag) ? saved.entries.at(tag) : std::vector<uint8_t> {};
        bytes.resize(size, 0);
        ArchiveSystem* system = nullptr;
        if (!getArchiveSystem(&system))
            return false;
        Archive* archive = nullptr;
        bool committed = false;
        if (system->openArchiveForUpdate(path.string().c_str(), &archive)) {
            ArchiveEntryWriter* writer = nullptr;
            uint32_t written = 0;
            const bool ok = archive->createEntry(tag, "sav0", &writer)
                && writer->write(uint32_t(bytes.size()), bytes.data(), &written);
            if (writer)
                writer->release();
            committed = ok && archive->commit();
            archive->release();
        }
        system->release();
        return committed;
    };
    // Each tag once past its bound: 'terr' by one byte and by 4 MiB, the others by one byte.
    const struct {
        uint32_t tag;
        uint64_t zerosPast; // beyond the largest the kind allows
    } cases[] = { { Terr, 4u << 20 }, { Terr, 1 }, { Play, 1 }, { Mssn, 1 }, { Addg, 1 }, { Utxt, 1 } };
    for (const auto& c : cases) {
        const std::string name = "big-" + std::to_string(c.tag) + "-" + std::to_string(c.zerosPast) + ".ca";
        const fs::path path = folder.path() / name;
        fs::copy_file(good, path);
        // The copy of the good save gets that entry replaced, sized at largestEntrySize of its tag
        // plus the excess.
        ASSERT_TRUE(replaceEntry(path, c.tag, size_t(largestEntrySize(c.tag) + c.zerosPast))) << name;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadZK3Map(path.string().c_str(), "sav0", currentHeader(), "X")) << name;
        const std::string log = testing::internal::GetCapturedStderr();
        // The log must give both the reason and the load-failure box, and the session, document
        // path and players must stay unchanged.
        EXPECT_NE(log.find("more than its kind can hold"), std::string::npos) << name << log;
        EXPECT_NE(log.find(box), std::string::npos) << name << log;
        EXPECT_EQ(s().database->getRecordCount(s().tables.Units), units) << name;
        EXPECT_EQ(editor()->filePath, "kept.ca") << name;
        EXPECT_EQ(editor()->playerCount, 2) << name;
    }
    // The same entries at the largest size their kind allows are read.
    for (uint32_t tag : { Play, Mssn }) {
        const fs::path path = folder.path() / ("largest-" + std::to_string(tag) + ".ca");
        fs::copy_file(good, path);
        ASSERT_TRUE(replaceEntry(path, tag, size_t(largestEntrySize(tag)))) << tag;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(loadZK3Map(path.string().c_str(), "sav0", currentHeader(), "X")) << tag;
        testing::internal::GetCapturedStderr();
    }
}

// The session's own load refuses such a save before it opens any entry.
TEST_F(MapFiles, a_load_opens_no_entry_of_a_save_with_an_entry_too_large)
{
    buildMission();
    MemoryArchive archive;
    ASSERT_TRUE(saveSessionDocument("sav0", &archive, nullptr));
    std::vector<uint8_t> terrain = *archive.find(Terr, "sav0");
    // One byte past the terrain bound, put back in place of the saved 'terr'.
    terrain.resize(size_t(largestEntrySize(Terr)) + 1, 0);
    archive.put(Terr, "sav0", terrain);
    const uint32_t units = s().database->getRecordCount(s().tables.Units);
    const MapHeader header = currentHeader();
    LoadedEditorData loaded;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s().load("sav0", &archive, &header, loaded));
    testing::internal::GetCapturedStderr();
    // No entry was opened at all, so the size check runs before any reading.
    EXPECT_EQ(archive.entryOpens, 0);
    EXPECT_EQ(s().database->getRecordCount(s().tables.Units), units);
}

// The largest terrain a map can have, an attribute record before every cell
// of 256 x 256 and the longest road block in every area, is within the bound
// of its kind, and the bound is of the map's order.
TEST_F(MapFiles, the_largest_terrain_a_map_can_have_is_within_its_kinds_bound)
{
    MapStore& map = s().mapStore;
    map.setSize(256, 256);
    uint32_t* words = map.getTerrainWords();
    // Types alternate between 3 and 5 and heights cycle 0 to 6, so neighbouring cells differ.
    for (uint32_t i = 0; i < MapStore::CellCount; ++i)
        words[i] = (i % 2 ? 3u : 5u) << TerrainBits::TypeShift | (i % 7) << TerrainBits::HeightShift;
    for (int y = 0; y < 256; ++y)
        for (int x = 1; x < 256; x += 2)
            map.setRoadAt({ x, y }, 5);
    MemoryArchive archive;
    ArchiveEntryWriter* writer = nullptr;
    ASSERT_TRUE(archive.createEntry(Terr, "sav0", &writer));
    ASSERT_TRUE(map.saveTerrain(writer));
    writer->release();
    const uint64_t size = archive.find(Terr, "sav0")->size();
    // The expected size: 12 bytes, 6 per cell, 4, then 256 blocks of 4 + 512 bytes, and a final 4.
    EXPECT_EQ(size, 12 + 6 * uint64_t(MapStore::CellCount) + 4 + 256 * (4 + 512) + 4);
    EXPECT_LE(size, largestEntrySize(Terr));
    // The bound is also less than twice this size, so it stays close to the largest real terrain.
    EXPECT_LT(largestEntrySize(Terr), 2 * size);
}

} // namespace

namespace {

// 'addg' is read, never written: its blocks go to condition 0 and the record.
TEST_F(MapFiles, added_goal_blocks_are_read_within_their_count_and_the_entry)
{
    buildMission();
    MemoryArchive saved;
    ASSERT_TRUE(saveSessionDocument("sav0", &saved, nullptr));
    EXPECT_EQ(saved.find(Addg, "sav0"), nullptr);
    const MapHeader header = currentHeader();
    // Each added block is 1024 bytes, as the 'addg' writer in the earlier test builds them.
    const std::vector<uint8_t> block(1024, 0);
    struct Case {
        std::vector<uint8_t> addg;
        size_t blocks;
    };
    ByteWriter two;
    two.u32(2);
    two.bytes.insert(two.bytes.end(), block.begin(), block.end());
    two.bytes.insert(two.bytes.end(), block.begin(), block.end());
    ByteWriter huge;
    huge.u32(0x7FFFFFFF);
    huge.bytes.insert(huge.bytes.end(), block.begin(), block.end());
    ByteWriter cut;
    cut.u32(2);
    cut.bytes.insert(cut.bytes.end(), block.begin(), block.begin() + 1500 - 1024);
    // A count of 0x7FFFFFFF with one block of data reads 1 block, 0xFFFFFFFF with no data reads
    // none, and a count of 2 with only 476 bytes of a block reads none: blocks are read only as
    // far as both the count and the entry's bytes allow.
    const Case cases[] = {
        { two.bytes, 2 },
        { huge.bytes, 1 },
        { ByteWriter().u32(0xFFFFFFFF).bytes, 0 },
        { cut.bytes, 0 },
    };
    for (const Case& c : cases) {
        // Each case starts from a copy of the same save with only 'addg' replaced, loaded into a
        // shut-down session.
        MemoryArchive archive = saved;
        archive.put(Addg, "sav0", c.addg);
        s().shutdownGame();
        ASSERT_TRUE(loadSessionDocument("sav0", &archive, &header));
        EXPECT_EQ(editor()->documentKind, DOCUMENT_MISSION);
        EXPECT_EQ(editor()->mission.conditionBlocks.size(), c.blocks);
        // Whatever the count, the condition index is 0 after the load.
        EXPECT_EQ(editor()->mission.conditionIndex, 0);
    }
}

// Speed-ups of the database, unit creation and the map store must not change
// a byte that is saved: the digests are those these saves always gave.
TEST_F(MapFiles, the_sample_mission_saves_the_bytes_it_always_did)
{
    const fs::path sample = folder.path() / "sample.ca";
    fs::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", sample);
    testing::internal::CaptureStderr();
    const bool loaded = loadZK3Map(sample.string().c_str(), "sav0", currentHeader(), "");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded);
    const fs::path resaved = folder.path() / "resaved.ca";
    ASSERT_TRUE(createEmptyArchive(resaved.string()));
    ASSERT_TRUE(saveZK3Map(resaved.string(), "Sample mission", "sav0", editor()->players[1].playerHandle));
    // The lines are in ascending tag order because SavedEntries keeps its entries in a std::map.
    EXPECT_EQ(entryDigests(readSave(resaved, "sav0")),
              "6469706c:8a95db773406cad2 "
              "6566616d:a615264c998964db "
              "65726573:d4c36bc90619acdf "
              "6573746f:2a134ce10a9f62f8 "
              "65756e69:143a1c8a66e1d281 "
              "6b6e7464:4d25767f9dce13f5 "
              "6c6f636b:54b416c656739ee1 "
              "6d696e65:c7da2f2765189f14 "
              "6d73736e:626b4373b7a8c7c2 "
              "706c6179:675948583e9d74df "
              "706c617a:3bd2807f93fe169f "
              "74657272:0e410f9615aec9f9 "
              "776f726b:59ea48f38e9f89b7");
}

TEST_F(MapFiles, a_generated_mission_saves_the_bytes_it_always_did)
{
    s().mapStore.setSize(256, 256);
    // Seed 58 is set right before generateMap, and only the first five stamps are non-zero.
    crtSrand(58);
    uint8_t stamps[100] = { 3, 2, 2, 1, 1 };
    s().mapStore.generateMap(0, 30, 20, 30, 20, stamps);
    buildMission();
    for (int i = 0; i < 400; ++i)
        unit(PlayerId(4 + i % 2), i % 3 ? 45 : 85, { 20 + (i % 20) * 10, 20 + (i / 20) * 10 });
    const fs::path generated = folder.path() / "generated.ca";
    ASSERT_TRUE(createEmptyArchive(generated.string()));
    ASSERT_TRUE(saveZK3Map(generated.string(), "Generated", "sav0", editor()->players[1].playerHandle));
    EXPECT_EQ(entryDigests(readSave(generated, "sav0")),
              "6469706c:8a95d9773406c76c "
              "6566616d:c32d1fa648f6fb69 "
              "65726573:cbf29ce484222325 "
              "6573746f:f25354f0852d7277 "
              "65756e69:a5718ff954b08b71 "
              "6b6e7464:bc7adc0a1e6c07b9 "
              "6c6f636b:91ebcc1910dc8341 "
              "6d696e65:08395407b4f1363f "
              "6d73736e:5f4bbf72cf71b3a3 "
              "706c6179:be8dc7ec92b16540 "
              "706c617a:3bd2807f93fe169f "
              "74657272:ad44b5b883190241 "
              "776f726b:d12a727e8052b765");
}

// The large mission of the load benchmark: 8 players, 5,000 units with
// stores and families, 2,000 trees on 256 x 256 cells.
void buildLargeMission(MapFiles& t)
{
    GameSession& s = t.s();
    s.mapStore.setSize(256, 256);
    // Players 4 to 11, with the second argument cycling 100, 200, 300, so id 7 is back to 100.
    for (PlayerId id = 4; id <= 11; ++id)
        s.newPlayer(id, 100 * (1 + (id - 4) % 3), "Player", false, 1, uint8_t(id - 4), false);
    t.editor()->fillPlayerData();
    t.editor()->setEditorMode(DOCUMENT_MISSION);
    int units = 0;
    // Units every 3 cells from (4, 4), 83 to a row, until 5000: a count ending in 0 gives type 85,
    // one ending in 1 type 94 with 300 of resource 11, the rest 45; a type-45 unit whose count is
    // a multiple of 4 gets a family of its own.
    for (int y = 4; y < 252 && units < 5000; y += 3)
        for (int x = 4; x < 252 && units < 5000; x += 3, ++units) {
            const uint32_t type = units % 10 == 0 ? 85 : units % 10 == 1 ? 94 : 45;
            const RecordHandle unit = t.unit(PlayerId(4 + units % 8), type, { x, y });
            if (type == 94)
                s.addResourceToUnit(unit, t.props(11), 300);
            if (type == 45 && units % 4 == 0)
                s.setUnitsFamily(s.database->newRecord(s.tables.Families), unit);
        }
    // 2000 type-36 units for ResourcePlayer at (7i mod 256, 13i mod 256), so i = 1 lands on (7,
    // 13).
    for (int i = 0; i < 2000; ++i)
        s.newUnit(ResourcePlayer, t.props(36), Point<int> { (i * 7) % 256, (i * 13) % 256 }, 0, 0);
}

// A load drops the units of the session it replaces all at once; what it
// loads, and so what a save of it writes, is what it was when each unit was
// deleted on its own first.
TEST_F(MapFiles, a_load_over_a_full_session_gives_what_a_load_after_dropping_each_unit_gives)
{
    const fs::path large = folder.path() / "large.ca";
    ASSERT_TRUE(createEmptyArchive(large.string()));
    buildLargeMission(*this);
    ASSERT_TRUE(saveZK3Map(large.string(), "Large", "sav0", editor()->players[1].playerHandle));
    const fs::path sample = folder.path() / "sample.ca";
    fs::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", sample);

    // Large, sample, large: each load lands on whatever the previous round left, a different full
    // session each time.
    for (const fs::path& file : { large, sample, large }) {
        SCOPED_TRACE(file.filename().string());
        std::string digests[2];
        // Round 0 loads over the full session, while round 1 first deletes every unit one at a
        // time and then loads the same file; both saves must digest alike.
        for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
            GameSession& g = s();
            ASSERT_GT(g.database->getRecordCount(g.tables.Units), 50u) << "a session full of units";
            if (oneByOne) {
                // firstRecord gives 0 once the table is empty, and each delete must report 1.
                while (const RecordHandle unit = g.database->firstRecord(g.tables.Units)) {
                    ASSERT_EQ(g.database->deleteRecord(unit, 0), 1);
                }
            }
            testing::internal::CaptureStderr();
            const bool loaded = loadZK3Map(file.string().c_str(), "sav0", currentHeader(), "");
            testing::internal::GetCapturedStderr();
            ASSERT_TRUE(loaded);
            const fs::path saved = folder.path() / ("saved" + std::to_string(oneByOne) + ".ca");
            // The previous round's file is removed so each save goes into a new empty archive.
            fs::remove(saved);
            ASSERT_TRUE(createEmptyArchive(saved.string()));
            ASSERT_TRUE(saveZK3Map(saved.string(), "Saved", "sav0", editor()->players[1].playerHandle));
            digests[oneByOne] = entryDigests(readSave(saved, "sav0"));
        }
        EXPECT_FALSE(digests[0].empty());
        EXPECT_EQ(digests[0], digests[1]);
    }
}

} // namespace

namespace {

// What a save holds, entry by entry in the order of the file: "tag section
// size digest", the save time of the header zeroed. The recorded lines are in
// tests/fixtures/SavedGames.digests.
std::string fileDigests(const fs::path& path)
{
    std::string out;
    ArchiveSystem* system = nullptr;
    getArchiveSystem(&system);
    Archive* archive = nullptr;
    if (!system->openArchive(path.string().c_str(), &archive)) {
        system->release();
        return out;
    }
    ArchiveIterator* iterator = nullptr;
    if (archive->createIterator(&iterator) && iterator) {
        for (; !iterator->atEnd(); iterator->next()) {
            uint32_t tag = 0;
            char name[32] = {};
            iterator->getTag(&tag);
            iterator->getName(name);
            std::vector<uint8_t> bytes;
            readEntry(archive, tag, name, bytes);
            // Bytes 108 to 111 of a 112-byte header hold the save time, so zeroing the last 4
            // makes the digest independent of when the save ran.
            if (tag == Head && bytes.size() == MapHeader::Size)
                std::fill(bytes.end() - 4, bytes.end(), 0);
            uint64_t h = 14695981039346656037ull;
            for (uint8_t b : bytes)
                h = (h ^ b) * 1099511628211ull;
            // The tag prints as its four bytes from the highest down, followed by the entry's
            // section name, its size in bytes and the FNV-1a digest.
            const char text[5] = { char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0 };
            char line[96];
            std::snprintf(line, sizeof line, "%s %s %zu %016llx\n", text, name, bytes.size(), (unsigned long long)h);
            out += line;
        }
        iterator->release();
    }
    archive->release();
    system->release();
    return out;
}

// The recorded lines of one case: those after "[name]" up to the next case.
std::string recordedDigests(const std::string& name)
{
    std::ifstream in(std::string(ZK3_SOURCE_DIR) + "/tests/fixtures/SavedGames.digests");
    std::string line, out;
    bool inside = false;
    // A line starting with '[' opens a case and sets `inside` only for the named one; blank lines
    // are skipped, and a missing file gives an empty string.
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            inside = line == "[" + name + "]";
        else if (inside && !line.empty())
            out += line + "\n";
    }
    return out;
}

struct SaveCase {
    const char* name;
    std::function<void(MapFiles&, const fs::path&)> make; // fills the session to save
    bool withPlayer;                                      // the header names player 1
    const char* recorded = nullptr; // the case whose bytes it must give, when not its own
};

// Copies a packed sample from the build folder and loads it, discarding its log; an ASSERT here
// returns only from this helper, though the test still records the failure.
void loadSample(const fs::path& folder, const char* file)
{
    const fs::path copy = folder / file;
    fs::copy_file(std::string(ZK3_BINARY_DIR) + "/data/" + file, copy);
    testing::internal::CaptureStderr();
    const bool loaded = loadZK3Map(copy.string().c_str(), "sav0", currentHeader(), "");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << file;
}

// The same seed, stamps and units as the generated-mission test above; with `mission` false only
// the map is generated.
void generate(MapFiles& t, bool mission)
{
    t.s().mapStore.setSize(256, 256);
    crtSrand(58);
    uint8_t stamps[100] = { 3, 2, 2, 1, 1 };
    t.s().mapStore.generateMap(0, 30, 20, 30, 20, stamps);
    if (!mission)
        return;
    t.buildMission();
    for (int i = 0; i < 400; ++i)
        t.unit(PlayerId(4 + i % 2), i % 3 ? 45 : 85, { 20 + (i % 20) * 10, 20 + (i / 20) * 10 });
}

// The last case fills the session with a generated mission, then loads the sample over it, and
// must give the bytes recorded for "sample-mission".
const SaveCase saveCases[] = {
    { "sample-mission", [](MapFiles&, const fs::path& f) { loadSample(f, "sample.ca"); }, true },
    { "sample-map", [](MapFiles&, const fs::path& f) { loadSample(f, "samplemap.ca"); }, false },
    { "generated-mission", [](MapFiles& t, const fs::path&) { generate(t, true); }, true },
    { "generated-map", [](MapFiles& t, const fs::path&) { generate(t, false); }, false },
    // A load replaces a session full of units as it fills an empty one.
    { "sample-mission-over-a-generated-one",
      [](MapFiles& t, const fs::path& f) {
          generate(t, true);
          loadSample(f, "sample.ca");
      },
      true, "sample-mission" },
};

struct SavedBytes : MapFiles, testing::WithParamInterface<SaveCase> {};

TEST_P(SavedBytes, a_save_writes_every_entry_in_the_order_and_with_the_bytes_recorded)
{
    const SaveCase& c = GetParam();
    c.make(*this, folder.path());
    // A pattern, so the thumbnail entry shows where its pixels go.
    for (uint32_t i = 0; i < std::size(thumbnailBuffer); ++i)
        thumbnailBuffer[i] = i * 2654435761u;
    const fs::path saved = folder.path() / "saved.ca";
    ASSERT_TRUE(createEmptyArchive(saved.string()));
    // The map name passed is the recorded case's name, so the header of a borrowing case matches
    // the lines it is checked against.
    const char* recorded = c.recorded ? c.recorded : c.name;
    const bool written = saveZK3Map(saved.string(), recorded, "sav0", c.withPlayer ? editor()->players[1].playerHandle : 0);
    // The global thumbnail buffer is cleared before the result is asserted, so even a failed save
    // leaves no pattern behind for later tests.
    std::fill(std::begin(thumbnailBuffer), std::end(thumbnailBuffer), 0u);
    ASSERT_TRUE(written);
    const std::string digests = fileDigests(saved);
    ASSERT_FALSE(digests.empty());
    // ZK3_RECORD_SAVES=file appends the lines of each case to that file.
    if (const char* record = std::getenv("ZK3_RECORD_SAVES")) {
        // A case with `recorded` set appends nothing, since its lines belong to another case.
        if (!c.recorded)
            std::ofstream(record, std::ios::app) << "[" << c.name << "]\n" << digests;
    } else {
        EXPECT_EQ(digests, recordedDigests(recorded));
    }
}

// Test names take the case name with '-' turned into '_', as gtest parameter names allow only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, SavedBytes, testing::ValuesIn(saveCases),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });


// Opening a mission and saving it, with nothing changed in between, gives
// back the file it opened: every entry, the ground tiles around the caverns
// included. The packed sample was written by another hand, so its own bytes
// are only the start.
TEST_F(MapFiles, the_sample_mission_opened_and_saved_again_keeps_every_entry_and_every_cell)
{
    const fs::path sample = folder.path() / "sample.ca";
    fs::copy_file(std::string(ZK3_BINARY_DIR) + "/data/sample.ca", sample);
    std::vector<std::vector<uint32_t>> grounds;
    // Each round also takes a copy of every terrain word right after the load, before the save.
    auto openAndSave = [&](const fs::path& from, const fs::path& to) {
        testing::internal::CaptureStderr();
        const bool loaded = loadZK3Map(from.string().c_str(), "sav0", currentHeader(), "");
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded) << from;
        const uint32_t* words = s().mapStore.getTerrainWords();
        grounds.emplace_back(words, words + MapStore::CellCount);
        ASSERT_TRUE(createEmptyArchive(to.string()));
        ASSERT_TRUE(saveZK3Map(to.string(), "Sample mission", "sav0", editor()->players[1].playerHandle)) << to;
    };
    const fs::path first = folder.path() / "first.ca", second = folder.path() / "second.ca";
    const fs::path again = folder.path() / "again.ca";
    openAndSave(sample, first);
    openAndSave(first, second);
    // second and again come from two separate open-and-save rounds of first, and both are compared
    // with first, not with the packed sample.
    openAndSave(first, again);
    // An ASSERT inside the lambda returns only from the lambda; this check stops the test if any
    // round failed.
    ASSERT_FALSE(HasFatalFailure());

    const std::string saved = fileDigests(first);
    ASSERT_NE(saved.find("terr sav0"), std::string::npos) << saved;
    EXPECT_EQ(fileDigests(second), saved);
    EXPECT_EQ(fileDigests(again), saved);
    // The map as the user had it after each open, cell by cell: the bits a
    // save keeps (tile, height, type and isle).
    for (std::vector<uint32_t>& ground : grounds)
        for (uint32_t& word : ground)
            word &= 0x0FFFFFFF;
    for (size_t round : { 1u, 2u }) {
        // The offset of the first cell where round 0's ground differs; it equals CellCount when
        // none does.
        const auto at = std::mismatch(grounds[0].begin(), grounds[0].end(), grounds[round].begin()).first - grounds[0].begin();
        EXPECT_EQ(at, ptrdiff_t(MapStore::CellCount))
            << "round " << round << ": cell (" << at % 256 << ", " << at / 256 << ") " << std::hex
            << grounds[0][size_t(at) % MapStore::CellCount] << " became " << grounds[round][size_t(at) % MapStore::CellCount];
    }
}

} // namespace

namespace {

// Loading fills the session and hands the editor's part back as data; the
// editor state changes only when it applies that data.
TEST_F(MapFiles, a_load_hands_the_editor_its_part_and_the_editor_takes_it_when_it_applies_it)
{
    buildMission();
    MemoryArchive saved;
    ASSERT_TRUE(saveSessionDocument("sav0", &saved, nullptr));
    s().shutdownGame();
    // A lock the loaded data does not have, to show that the load leaves the editor alone.
    editor()->players[1].lockedUnits = { 7 };
    LoadedEditorData loaded;
    const MapHeader header = currentHeader();
    ASSERT_TRUE(s().load("sav0", &saved, &header, loaded));

    EXPECT_EQ(editor()->players[1].lockedUnits, std::vector<uint16_t>({ 7 })) << "the editor is not touched";
    EXPECT_TRUE(loaded.mission);
    ASSERT_EQ(loaded.players.size(), 2u);
    EXPECT_EQ(loaded.players[0].id, 4);
    EXPECT_EQ(loaded.players[1].colour, 1);
    ASSERT_EQ(loaded.locks.size(), 2u);
    EXPECT_EQ(loaded.locks[0].units, std::vector<uint16_t>({ 45 })) << "ids from 769 on are never locked";
    EXPECT_EQ(loaded.locks[0].inventions, std::vector<uint16_t>({ 150 }));
    // The knight's standard template from 'euni', then its saved one from 'kntd'.
    ASSERT_EQ(loaded.knightTemplates.size(), 2u);
    EXPECT_EQ(loaded.knightTemplates[0].objectId, loaded.knightTemplates[1].objectId);
    EXPECT_EQ(loaded.knightTemplates[1].cellX, 110);
    // The saved template's object id names an object in the freshly loaded map store.
    EXPECT_NE(s().mapStore.getObject(loaded.knightTemplates[1].objectId), nullptr) << "the id of the new knight";
    EXPECT_EQ(loaded.goalTexts[0].find("unit-alive(["), 0u) << loaded.goalTexts[0];

    // Only applying the data moves players, locks, templates and goal text into the editor.
    editor()->applyLoadedDocument(loaded);
    EXPECT_EQ(editor()->documentKind, DOCUMENT_MISSION);
    EXPECT_EQ(editor()->playerCount, 2);
    EXPECT_EQ(editor()->getTotalKnightTemplateCount(), 1);
    EXPECT_EQ(editor()->players[1].lockedUnits, std::vector<uint16_t>({ 45 }));
    EXPECT_EQ(editor()->players[1].lockedBuildings, std::vector<uint16_t>({ 85 }));
    EXPECT_EQ(readGoalField(editor()->mission.blockA.data()), loaded.goalTexts[0]);
}

} // namespace
