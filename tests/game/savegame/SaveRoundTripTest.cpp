// What a user sets comes back after a save and a load into a fresh editor,
// value by value, in a mission archive and in a map archive. Each row reads
// one kind of value as the editor holds it; the value must differ from a new
// map's before the save (so the row can fail) and be the same after the load.
#include "fixtures/ArchiveFiles.h"
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "game/map/TerrainConditions.h"
#include "game/roads/RoadRules.h"
#include "game/roads/WallBuilder.h"
#include "game/savegame/EntryRecords.h"
#include "game/savegame/MapHeader.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace EntryRecords;

// Same start as the failure tests, plus helpers to look up unit types and place units.
struct RoundTrip : StartedEditor {
    void SetUp() override
    {
        StartedEditor::SetUp();
        runStartLines();
        ASSERT_NE(editor(), nullptr);
    }
    GameSession& s() const { return *editor()->getSession(); }
    EditInGameState& e() const { return *editor(); }
    // Unit type ids are cut to 16 bits for the lookup.
    RecordHandle props(uint32_t typeId) const { return s().findUnitTypeRecord(uint16_t(typeId)); }
    // Places a new unit from its type record; flag defaults to 1.
    RecordHandle unit(PlayerId owner, uint32_t typeId, Point<int> cell, uint32_t flag = 1) const
    {
        return s().newUnit(owner, props(typeId), cell, flag, 0);
    }

    // A new empty map, as the editor starts one when a load fails.
    void newMap()
    {
        // The old game is shut down before a new one starts; beginEditor and an empty document
        // then give the state a failed load leaves.
        s().shutdownGame();
        ASSERT_TRUE(s().initNewGame());
        e().beginEditor();
        e().setDocument("", "", "");
    }

    TempFolder folder;
};

// The ground, the heights and the roads of a 12 x 12 patch in the sea of a
// new map: land of every land type and height, flat at its edges, and a
// straight shore of water along its last row (a load lowers the ground
// beside water and mends jagged coasts).
constexpr Point<int> Patch { 70, 80 };

// Sorts the first 16 terrain types by their land and water bits: types with both bits or neither
// are skipped, and if several are water, water ends up as the last one found.
void paintPatch(GameSession& s)
{
    std::vector<uint32_t> land;
    uint32_t water = 0;
    for (uint32_t type = 0; type < 16; ++type) {
        const uint32_t conditions = terrainTypeConditions[type] & (TerrainCondition::Land | TerrainCondition::Water);
        if (conditions == TerrainCondition::Land)
            land.push_back(type);
        else if (conditions == TerrainCondition::Water)
            water = type;
    }
    // At least two land types are needed so that neighbouring cells differ.
    ASSERT_GE(land.size(), 2u);
    MapStore& map = s.mapStore;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Types cycle with x + 2y: with 3 land types, cell (1,1) gets land[3 % 3] = land[0];
            // row 11 is water.
            const uint32_t type = y == 11 ? water : land[size_t(x + 2 * y) % land.size()];
            // Height is 0 in column 0 and in rows 0, 10 and 11, otherwise 40 + 3x + 5y, so (1,1)
            // is 48 and (11,9) is 118.
            const uint32_t height = x == 0 || y == 0 || y >= 10 ? 0 : uint32_t(40 + 3 * x + 5 * y);
            const Point<int> cell { Patch.x + x, Patch.y + y };
            // Bits of the terrain word other than type and height are kept.
            const uint32_t word = map.getTerrainAt(cell);
            map.setTerrainAt(cell, (word & ~(TerrainBits::TypeMask | TerrainBits::HeightMask))
                                       | (type << TerrainBits::TypeShift) | (height << TerrainBits::HeightShift));
        }
    // A strip of flat land for a wall.
    for (int y = 56; y < 80; ++y)
        for (int x = 116; x < 125; ++x)
            map.setTerrainAt({ x, y }, (map.getTerrainAt({ x, y }) & ~(TerrainBits::TypeMask | TerrainBits::HeightMask))
                                           | (land[0] << TerrainBits::TypeShift));
    // A road along row 6 of the patch, from x = 2 to 8: value 4 at the west end, 2 at the east end
    // and 6 between.
    for (int x = 2; x < 9; ++x)
        map.setRoadAt({ Patch.x + x, Patch.y + 6 }, x == 2 ? 4 : x == 8 ? 2 : 6);
}

// Twelve lines of twelve space-separated values, one line per row, so a mismatch points to its
// cell.
std::string patchText(const std::function<uint32_t(Point<int>)>& value)
{
    std::string out;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x)
            out += std::to_string(value({ Patch.x + x, Patch.y + y })) + " ";
        out += "\n";
    }
    return out;
}

// Every object on the map: owner, type and cell; sorted.
std::string mapObjects(GameSession& s)
{
    // Walks each cell's linked list up to ListEnd; an object listed in several cells is counted
    // only in the cell that matches its own x and y, so it appears once.
    MapStore& map = s.mapStore;
    std::vector<std::string> lines;
    for (uint32_t y = 0; y < map.getHeight(); ++y)
        for (uint32_t x = 0; x < map.getWidth(); ++x)
            for (uint32_t link = map.getCellValue({ int(x), int(y) }); link < MapStore::ListEnd;
                 link = map.getLink(link).next) {
                const ObjectId id = map.getLink(link).objectId;
                const ObjectEntry* entry = map.getObject(id);
                if (!entry || entry->x != x || entry->y != y)
                    continue;
                // Only the low 16 bits of the type id are printed.
                lines.push_back(std::to_string(objectOwner(id)) + ":" + std::to_string(entry->typeId & 0xFFFF) + "@"
                                + std::to_string(x) + "," + std::to_string(y));
            }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Of a unit: its owner, type and cell, enough to find it again after a load
// gave it a new id.
std::string unitName(GameSession& s, RecordHandle unit)
{
    // A null handle, such as a family without a home, prints as "-".
    if (!unit)
        return "-";
    Point<int> cell;
    s.getUnitsPosition(cell, unit);
    // Built from owner, type and cell rather than the handle, since the handle changes with the
    // load.
    return std::to_string(objectOwner(s.getUnitsObjectId(unit))) + ":"
        + std::to_string(typeIdOf(s, propertiesOf(s, unit))) + "@" + std::to_string(cell.x) + ","
        + std::to_string(cell.y);
}

// Every unit with what it belongs to: the unit it rides in, its family's size
// and home, its employer and the goods it holds; sorted.
std::string unitRelations(GameSession& s)
{
    std::vector<std::string> lines;
    DataBase& d = *s.database;
    for (RecordHandle u = d.firstRecord(s.tables.Units); u; u = d.nextRecord(s.tables.Units, u)) {
        std::string line = unitName(s, u);
        if (const RecordHandle master = d.getParent(u, s.relations.Master2Unit))
            line += " in " + std::to_string(typeIdOf(s, propertiesOf(s, master)));
        if (const RecordHandle family = d.getParent(u, s.relations.family2unit)) {
            // The family is described by how many members it has and where its home stands.
            line += " family of " + std::to_string(childrenOf(s, family, s.relations.family2unit).size());
            line += " home " + unitName(s, d.getParent(family, s.relations.dwelling2family));
        }
        if (const RecordHandle employer = d.getParent(u, s.relations.Employer2Unit))
            line += " works at " + unitName(s, employer);
        // Goods are printed only when there are some, so a unit without goods reads the same
        // before and after.
        const int goods = s.getTotalResourceAmount(u);
        if (goods > 0)
            line += " goods " + std::to_string(goods);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Slots run from 1 to playerCount; a missing tribe prints "-" and a player with no record data
// prints ai 0.
std::string playerSlots(EditInGameState& e, GameSession& s)
{
    std::string out;
    for (int32_t i = 1; i <= e.playerCount; ++i) {
        const PlayerData& p = e.players[size_t(i)];
        const void* data = s.getRecordData(p.playerHandle);
        out += p.getName() + " id " + std::to_string(s.getPlayerId(p.playerHandle)) + " tribe "
            + (p.tribe ? std::to_string(readField(s.getRecordData(p.tribe), Fields::Tribes::TribeId)) : "-") + " ai "
            + std::to_string(data ? bool(readField(data, Fields::Players::PlayerFlags) & Fields::Players::AiPlayer) : 0)
            + " colour " + std::to_string(p.colour) + " status " + std::to_string(p.statusFlag) + " start "
            + std::to_string(int(p.startPos.x)) + "," + std::to_string(int(p.startPos.y)) + " reputation "
            + std::to_string(p.reputation) + " mood " + std::to_string(p.godsMood) + "\n";
    }
    return out;
}

std::string numbers(const std::vector<uint16_t>& list)
{
    std::string out;
    for (uint16_t n : list)
        out += std::to_string(n) + " ";
    return out;
}

// One row of the comparison: a label, the kind of document it holds in, and a reader that turns
// the value into text.
struct KeptValue {
    const char* what;
    bool mission; // the row holds only in a mission; else in both kinds
    std::function<std::string(RoundTrip&)> read;
};

// The document of both kinds: a painted patch, a wall, units of every owner
// with their families, stores and jobs, and two players with their settings.
void buildDocument(RoundTrip& t, bool mission)
{
    GameSession& s = t.s();
    EditInGameState& e = t.e();
    // The map is set to 192 by 160 before any painting.
    s.mapStore.setSize(192, 160);
    paintPatch(s);
    // An ASSERT inside paintPatch returns only from paintPatch, so the fatal failure is checked
    // again here to stop building.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const RecordHandle p4 = s.newPlayer(4, 100, "North", false, 1, 3, true);
    const RecordHandle p5 = s.newPlayer(5, 200, "River folk", true, 1, 6, false);
    ASSERT_NE(p4, 0u);
    ASSERT_NE(p5, 0u);
    e.fillPlayerData();
    if (mission)
        e.setEditorMode(DOCUMENT_MISSION);
    // The start position is given in steps of 256 and 128: x = 10496 and y = 5504.
    e.players[1].startPos = { 41.0f * 256, 43.0f * 128 };
    e.players[1].reputation = 73;
    e.players[1].godsMood = 21;
    e.players[2].reputation = 12;
    e.players[2].godsMood = 88;
    // The wall from (120,60) to (120,75) runs across the flat strip that paintPatch laid out.
    s.buildWall({ 120, 60 }, { 120, 75 }, p4, 1);
    const RecordHandle hut = t.unit(4, 85, { 40, 40 });
    const RecordHandle head = t.unit(4, 45, { 42, 42 });
    const RecordHandle spouse = t.unit(4, 73, { 43, 42 });
    // The family is a new record holding head and spouse, with the hut as the head's dwelling.
    const RecordHandle family = s.database->newRecord(s.tables.Families);
    s.setUnitsFamily(family, head);
    s.setUnitsFamily(family, spouse);
    s.setUnitsDwelling(head, hut, true);
    const RecordHandle store = t.unit(4, 94, { 60, 40 });
    // The store holds 300 of the resource from type record 11, which unitRelations prints as its
    // goods.
    s.addResourceToUnit(store, t.props(11), 300);
    const RecordHandle workplace = t.unit(4, 95, { 50, 60 });
    const RecordHandle worker = t.unit(4, 46, { 52, 60 });
    s.setUnitsEmployer(worker, workplace, true);
    const RecordHandle ship = t.unit(5, 61, { 100, 100 });
    // Two units are made with the ship's handle given in place of a cell, giving unitRelations,
    // which reads each unit's Master2Unit parent, a crew to report.
    s.newUnit(5, t.props(45), ship, 0, 0);
    s.newUnit(5, t.props(46), ship, 0, 0);
    t.unit(3, 36, { 20, 20 });
    t.unit(2, 40, { 22, 20 });
    t.unit(3, 190, { 30, 30 });
    // The first object listed at (30,30) is taken as the cavern, so this needs the type-190 unit
    // to be the only one there.
    s.setMineCavernResAmount(s.mapStore.getLink(s.mapStore.getCellValue({ 30, 30 })).objectId, 40);
    s.setDiplomaticRelation(p4, p5, 1);
    s.setTechlevel(p5, 3);
    e.players[1].lockedUnits = { 45 };
    e.players[2].lockedBuildings = { 85, 94 };
    e.players[2].lockedInventions = { 150 };
    // A map document stops here; only a mission gets a goal, a block and texts.
    if (!mission)
        return;
    const std::string goal = "destroy-opponent(5)";
    // The goal is copied together with its terminating zero.
    std::memcpy(e.mission.blockA.data(), goal.c_str(), goal.size() + 1);
    // Byte i is (7i + 1) modulo 256: 1, 8, 15 and so on, with i = 37 giving 260 - 256 = 4; the
    // whole block is compared as a string, so every byte counts.
    for (size_t i = 0; i < e.mission.blockB.size(); ++i)
        e.mission.blockB[i] = uint8_t(i * 7 + 1);
    e.mission.missionName = "The ford";
    e.mission.shortText = "Hold the ford.";
    e.mission.longText = "Hold the ford\nuntil the winter comes.";
}

const KeptValue keptValues[] = {
    { "ground types", false,
      [](RoundTrip& t) { return patchText([&](Point<int> c) { return terrainType(t.s().mapStore.getTerrainAt(c)); }); } },
    { "heights", false,
      [](RoundTrip& t) {
          return patchText([&](Point<int> c) { return terrainHeight(t.s().mapStore.getTerrainAt(c)); });
      } },
    { "roads", false,
      [](RoundTrip& t) { return patchText([&](Point<int> c) { return uint32_t(t.s().mapStore.getRoadAt(c)); }); } },
    { "walls", false,
      [](RoundTrip& t) {
          // The global roadContext is pointed at this session while the WallBuilder reads, then
          // put back, so reading the row leaves no change behind.
          GameSession* saved = roadContext.session;
          roadContext.session = &t.s();
          WallBuilder walls(&t.s().mapStore, t.s().getPlayer(4));
          std::string out;
          // Rows 58 to 77 cover the wall's 60 to 75 plus two cells beyond each end.
          for (int y = 58; y <= 77; ++y)
              out += std::to_string(walls.getWallTypeAt({ 120, y })) + " ";
          roadContext.session = saved;
          return out;
      } },
    { "objects on the map", false, [](RoundTrip& t) { return mapObjects(t.s()); } },
    { "map size", false,
      [](RoundTrip& t) {
          return std::to_string(t.s().mapStore.getWidth()) + " x " + std::to_string(t.s().mapStore.getHeight());
      } },
    { "units with crews, families, homes, jobs and goods", true, [](RoundTrip& t) { return unitRelations(t.s()); } },
    { "mine cavern amount", false,
      [](RoundTrip& t) {
          std::string out;
          // Amounts are keyed by object id, which changes with the load, so each is printed by its
          // cavern's cell; an id with no object left is skipped.
          for (const auto& [id, amount] : t.s().mineCavernAmounts)
              if (const ObjectEntry* cavern = t.s().mapStore.getObject(id))
                  out += std::to_string(cavern->x) + "," + std::to_string(cavern->y) + " " + std::to_string(amount) + "\n";
          return out;
      } },
    { "players", false, [](RoundTrip& t) { return playerSlots(t.e(), t.s()); } },
    { "diplomacy", true,
      [](RoundTrip& t) {
          const RecordHandle a = t.s().getPlayer(4), b = t.s().getPlayer(5);
          // Both directions are read, so a relation that is kept only one way shows.
          return a && b ? std::to_string(t.s().getDiplomaticRelation(a, b)) + " "
                  + std::to_string(t.s().getDiplomaticRelation(b, a))
                        : std::string("-");
      } },
    { "technology", false,
      [](RoundTrip& t) {
          const RecordHandle p = t.s().getPlayer(5);
          return p ? std::to_string(t.s().getTechlevel(p)) : std::string("-");
      } },
    { "locks", true,
      [](RoundTrip& t) {
          std::string out;
          for (int32_t i = 1; i <= t.e().playerCount; ++i) {
              const PlayerData& p = t.e().players[size_t(i)];
              out += numbers(p.lockedUnits) + "| " + numbers(p.lockedBuildings) + "| " + numbers(p.lockedInventions)
                  + "\n";
          }
          return out;
      } },
    { "document kind", true, [](RoundTrip& t) { return std::to_string(t.e().documentKind); } },
    { "mission goal", true, [](RoundTrip& t) { return std::string(readGoalField(t.e().mission.blockA.data())); } },
    { "mission block of 258 bytes", true,
      [](RoundTrip& t) { return std::string(t.e().mission.blockB.begin(), t.e().mission.blockB.end()); } },
    { "briefing texts", true,
      [](RoundTrip& t) {
          const MissionRecord& m = t.e().mission;
          return m.missionName.value_or("-") + "|" + m.shortText.value_or("-") + "|" + m.longText.value_or("-");
      } },
};

// Values are read from a new map first, so each row can be checked to show a change the document
// made.
void roundTrip(RoundTrip& t, bool mission)
{
    t.newMap();
    std::vector<std::string> fresh;
    for (const KeptValue& row : keptValues)
        fresh.push_back(row.read(t));

    buildDocument(t, mission);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Each kind is saved to a file of its own name in the test's folder.
    const std::string path = t.folder.file(mission ? "mission.ca" : "map.ca");
    ASSERT_TRUE(createEmptyArchive(path));
    testing::internal::CaptureStderr();
    const bool saved = saveZK3Map(path, "Ford of the North", "sav0", t.e().players[1].playerHandle);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(saved);
    // Read after the save: a mission's save houses every settler without a home.
    std::vector<std::string> before;
    for (const KeptValue& row : keptValues)
        before.push_back(row.read(t));
    // The load goes into a new empty map, so what is read afterwards can only have come from the
    // file.
    t.newMap();

    MapHeader header;
    header.version = MapHeader::CurrentVersion;
    testing::internal::CaptureStderr();
    const bool loaded = loadZK3Map(path.c_str(), "sav0", header, "");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(t.e().mapName, "Ford of the North") << "the name the file carries";
    for (size_t i = 0; i < std::size(keptValues); ++i) {
        // Rows that hold only in a mission are not checked for a map.
        if (keptValues[i].mission && !mission)
            continue;
        // A row that reads the same on a new map could not fail, so it counts as an error in the
        // document.
        EXPECT_NE(before[i], fresh[i]) << keptValues[i].what << ": the document does not set it";
        EXPECT_EQ(keptValues[i].read(t), before[i]) << keptValues[i].what;
    }
}

TEST_F(RoundTrip, a_mission_keeps_every_value_the_user_set)
{
    roundTrip(*this, true);
}

TEST_F(RoundTrip, a_map_keeps_every_value_the_user_set)
{
    roundTrip(*this, false);
}

} // namespace

namespace {

// The importer stores a mission's briefing image as an entry of its own
// name, which the mission block names: a save under another file name takes
// it along, and so does the save of that file after it.
TEST_F(RoundTrip, a_briefing_image_goes_with_the_mission_into_every_save)
{
    // The image entry's tag is made from four characters.
    const uint32_t Imag = makeArchiveTag('i', 'm', 'a', 'g');
    ASSERT_NE(s().newPlayer(4, 100, "North", false, 1, 0, false), 0u);
    e().fillPlayerData();
    e().setEditorMode(DOCUMENT_MISSION);
    // The name "noway" and its terminating zero, 6 bytes, go at the image offset of blockA.
    std::memcpy(e().mission.blockA.data() + MISSION_IMAGE_OFFSET, "noway", 6);
    const std::string first = folder.file("first.ca"), second = folder.file("second.ca"), third = folder.file("third.ca");
    for (const std::string& path : { first, second, third })
        ASSERT_TRUE(createEmptyArchive(path));
    testing::internal::CaptureStderr();
    // The first save has no image entry; the image is added to the saved file afterwards through
    // an update.
    ASSERT_TRUE(saveZK3Map(first, "Isle", "sav0", 0));
    testing::internal::GetCapturedStderr();
    const std::string image(3000, 'i');
    {
        ArchiveSystem* system = nullptr;
        ASSERT_TRUE(getArchiveSystem(&system));
        Archive* archive = nullptr;
        // The archive is opened for update, and the entry is written and committed before the
        // handles are released.
        ASSERT_TRUE(system->openArchiveForUpdate(first.c_str(), &archive));
        ArchiveEntryWriter* writer = nullptr;
        ASSERT_TRUE(archive->createEntry(Imag, "noway", &writer));
        uint32_t written = 0;
        writer->write(uint32_t(image.size()), image.data(), &written);
        writer->release();
        EXPECT_TRUE(archive->commit());
        archive->release();
        system->release();
    }

    MapHeader header;
    header.version = MapHeader::CurrentVersion;
    testing::internal::CaptureStderr();
    // Load first, save as second, load second, save as third, then save first over itself; after
    // this all three files must hold the image.
    ASSERT_TRUE(loadZK3Map(first.c_str(), "sav0", header, ""));
    ASSERT_TRUE(saveZK3Map(second, "Isle", "sav0", 0));
    ASSERT_TRUE(loadZK3Map(second.c_str(), "sav0", header, ""));
    ASSERT_TRUE(saveZK3Map(third, "Isle", "sav0", 0));
    ASSERT_TRUE(saveZK3Map(first, "Isle", "sav0", 0));
    testing::internal::GetCapturedStderr();
    for (const std::string& path : { first, second, third }) {
        EXPECT_EQ(archiveEntryBytes(path, Imag, "noway").value_or("none"), image) << path;
        const std::string mission = archiveEntryBytes(path, GameEntryTags::Mssn, "sav0").value_or("");
        // The mission entry must reach past the offset and name, so the c_str() read below stays
        // inside it.
        ASSERT_GT(mission.size(), MISSION_IMAGE_OFFSET + 6) << path;
        EXPECT_STREQ(mission.c_str() + MISSION_IMAGE_OFFSET, "noway") << path;
    }

    // A new document names no image of the old one and takes none along.
    e().setDocument("", "", "");
    e().mission.reset();
    const std::string fourth = folder.file("fourth.ca");
    ASSERT_TRUE(createEmptyArchive(fourth));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saveZK3Map(fourth, "Other", "sav0", 0));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(archiveEntryBytes(fourth, Imag, "noway").has_value());
}

} // namespace
