// Whether the document changed since it was loaded, made or saved, on a copy
// of the packed sample mission: one row per kind of edit a user can make with
// the tools and dialogs, and the things that are no edit of the document.
#include "fixtures/SampleMissionEditor.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/UndoStack.h"
#include "game/editor/tools/move/ObjectDragDropTool.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

struct DocumentChange : SampleMissionEditor {
    // The type id is narrowed to 16 bits before the lookup, so an id above 65535 would wrap to a
    // different record.
    RecordHandle props(uint32_t typeId) const { return session->findUnitTypeRecord(uint16_t(typeId)); }
    // The first object of the owner on the map, row by row.
    ObjectId firstObjectOf(PlayerId owner) const
    {
        // The scan runs row by row with x inner, so the result is the owner's object in the lowest
        // row and then the lowest column. Inside a cell it follows the cell's link chain until a
        // link value reaches MapStore::ListEnd.
        MapStore& map = session->mapStore;
        for (int y = 0; y < int(map.getHeight()); ++y)
            for (int x = 0; x < int(map.getWidth()); ++x)
                for (uint32_t link = map.getCellValue({x, y}); link < MapStore::ListEnd; link = map.getLink(link).next)
                    if (objectOwner(map.getLink(link).objectId) == owner)
                        return map.getLink(link).objectId;
        // Zero stands for no object of that owner, and the rows that use it assert against it.
        return 0;
    }
    // Only the masked bits are replaced: the new value is (old & ~mask) | (bits & mask). For
    // example, mask 0x0F, old 0x35 and bits 0x0A give 0x3A.
    void setTerrainBits(Point<int> cell, uint32_t mask, uint32_t bits)
    {
        MapStore& map = session->mapStore;
        map.setTerrainAt(cell, (map.getTerrainAt(cell) & ~mask) | (bits & mask));
    }
};

// One row of the table: a label for failure messages, whether documentChanged() must report true
// after the action, and the action itself.
struct DocumentEdit {
    const char* what;
    bool changes;
    std::function<void(DocumentChange&)> make;
};

// Run in this order on one document, each from the mark the row before left.
const DocumentEdit documentEdits[] = {
    {"nothing", false, [](DocumentChange&) {}},
    {"another current player", false, [](DocumentChange& t) { t.state->setActualPlayer(2); }},
    {"another scroll position", false,
     [](DocumentChange& t) {
         // A scroll position belongs to the view, not the document, so this row expects no change.
         const float position[2] = {17000.0f, 3000.0f};
         t.view->setScrollPosition(position);
     }},
    {"another brush size", false, [](DocumentChange& t) { setEditorTerrainBrushSize(t.state, 7); }},
    {"a cell's ground", true,
     [](DocumentChange& t) {
         const uint32_t type = terrainType(t.session->mapStore.getTerrainAt({30, 30}));
         // (type + 1) % 16 differs from type for any type below 16, so the cell always gets a new
         // ground. For example, 15 becomes 0.
         t.setTerrainBits({30, 30}, TerrainBits::TypeMask, ((type + 1) % 16) << TerrainBits::TypeShift);
     }},
    {"a cell's height", true,
     [](DocumentChange& t) {
         const uint32_t height = terrainHeight(t.session->mapStore.getTerrainAt({31, 30}));
         // XOR with 8 flips one bit, so the height always differs. For example, 3 becomes 11 and
         // 11 becomes 3.
         t.setTerrainBits({31, 30}, TerrainBits::HeightMask, (height ^ 8) << TerrainBits::HeightShift);
     }},
    {"a road", true, [](DocumentChange& t) { t.session->mapStore.setRoadAt({32, 30}, 6); }},
    {"a placed unit", true,
     [](DocumentChange& t) { EXPECT_NE(t.session->newUnit(3, t.props(36), {20, 20}, 1, 0), 0u); }},
    {"an erased rock", true,
     [](DocumentChange& t) {
         // The first resource-owned object in scan order is the one erased.
         const ObjectId id = t.firstObjectOf(ResourcePlayer);
         ASSERT_NE(id, 0u);
         t.state->removeUnit(id);
     }},
    {"a moved animal", true,
     [](DocumentChange& t) {
         const ObjectId id = t.firstObjectOf(AnimalPlayer);
         ASSERT_NE(id, 0u);
         const ObjectEntry* object = t.session->mapStore.getObject(id);
         // The animal is moved one cell along x, keeping its row.
         t.session->moveUnitOnMap(id, {object->x + 1, object->y});
     }},
    {"an undone move", true,
     [](DocumentChange& t) {
         const ObjectId id = t.firstObjectOf(AnimalPlayer);
         ASSERT_NE(id, 0u);
         const ObjectEntry* object = t.session->mapStore.getObject(id);
         UndoAction move;
         move.objectId = id;
         bool moved = false;
         // Offsets in a 7 by 7 square around the animal are tried until the drag-drop tool accepts
         // one.
         for (int dx = -3; dx <= 3 && !moved; ++dx)
             for (int dy = -3; dy <= 3 && !moved; ++dy) {
                 move.x = object->x + dx;
                 move.y = object->y + dy;
                 // (dx || dy) short-circuits, so the tool is never asked for a zero offset.
                 moved = (dx || dy) && ObjectDragDropTool(true).apply(move);
             }
         ASSERT_TRUE(moved);
         // The mark is taken after the move, so only the undo itself is measured against it.
         // Undoing away from a stored state must count as an edit.
         t.state->markDocumentStored();
         // The accepted move must have left exactly one entry, so the undo reverts that move and
         // nothing older.
         ASSERT_EQ(getUndoStackSize(), 1);
         undoLastAction();
     }},
    {"goods in a store", true,
     [](DocumentChange& t) {
         const RecordHandle store = t.session->newUnit(4, t.props(94), {60, 40}, 1, 0);
         ASSERT_NE(store, 0u);
         // The mark comes after placing the store, so only the 300 goods added next decide this
         // row.
         t.state->markDocumentStored();
         t.session->addResourceToUnit(store, t.props(11), 300);
     }},
    {"a player's name", true,
     [](DocumentChange& t) {
         writeText(t.session->database->getRecordData(t.state->players[1].playerHandle), Fields::Players::Name,
                   "Osric");
     }},
    {"a player's colour", true, [](DocumentChange& t) { t.state->players[1].colour ^= 1; }},
    {"a player's start", true, [](DocumentChange& t) { t.state->players[2].startPos.x += 256; }},
    {"a player's reputation", true, [](DocumentChange& t) { t.state->players[1].reputation += 5; }},
    {"a player's gods' mood", true, [](DocumentChange& t) { t.state->players[2].godsMood += 5; }},
    {"diplomacy", true,
     [](DocumentChange& t) {
         const RecordHandle a = t.state->players[1].playerHandle, b = t.state->players[2].playerHandle;
         // The relation is toggled between 1 and 2, so it always differs from what it was.
         t.session->setDiplomaticRelation(a, b, t.session->getDiplomaticRelation(a, b) == 1 ? 2 : 1);
     }},
    {"technology", true,
     [](DocumentChange& t) {
         const RecordHandle p = t.state->players[2].playerHandle;
         // The tech level is toggled between 3 and 2 for the same reason.
         t.session->setTechlevel(p, t.session->getTechlevel(p) == 3 ? 2 : 3);
     }},
    {"a locked unit", true, [](DocumentChange& t) { t.state->players[1].lockedUnits.push_back(45); }},
    {"a locked building", true, [](DocumentChange& t) { t.state->players[2].lockedBuildings.push_back(85); }},
    {"a locked invention", true, [](DocumentChange& t) { t.state->players[2].lockedInventions.push_back(150); }},
    {"a knight template", true,
     [](DocumentChange& t) {
         KnightTemplate knight;
         knight.data = t.state->makeStandardTemplate(4);
         // firstObjectOf can return 0 here; this row does not assert on it.
         knight.objectId = t.firstObjectOf(4);
         t.state->players[1].knightTemplates.push_back(knight);
     }},
    {"an end-user script", true,
     [](DocumentChange& t) {
         t.state->players[2].setScriptFileName("euai_02.cs");
         t.state->players[2].scriptChosen = 1;
     }},
    {"the goals", true,
     [](DocumentChange& t) {
         const std::string goal = "destroy-opponent(5)";
         // goal.size() + 1 copies the terminating zero too: 19 characters plus 1 makes 20 bytes
         // into blockA.
         std::memcpy(t.state->mission.blockA.data(), goal.c_str(), goal.size() + 1);
     }},
    {"the briefing texts", true, [](DocumentChange& t) { t.state->mission.shortText = "Hold the ford."; }},
    {"a new player", true,
     [](DocumentChange& t) {
         ASSERT_NE(t.session->newPlayer(6, 0, "Third", true, 1, 5, false), 0u);
         // The player table is rebuilt after newPlayer so the new player is part of the state.
         t.state->fillPlayerData();
     }},
    {"the document kind", true, [](DocumentChange& t) { t.state->setEditorMode(DOCUMENT_INFINITE_MAP); }},
};

TEST_F(DocumentChange, every_edit_of_the_document_counts_and_nothing_else)
{
    // A freshly loaded sample must start unchanged, before any mark is taken.
    EXPECT_FALSE(state->documentChanged()) << "as loaded";
    // Logs from the edits are captured and thrown away at the end so they do not clutter the test
    // output.
    testing::internal::CaptureStderr();
    for (const DocumentEdit& edit : documentEdits) {
        // Re-marking before every row makes each row judged alone, even after an earlier row
        // changed the document.
        state->markDocumentStored();
        edit.make(*this);
        EXPECT_EQ(state->documentChanged(), edit.changes) << edit.what;
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(DocumentChange, a_save_and_a_load_take_the_document_as_it_is_and_log_nothing_for_it)
{
    // A road edit makes the document dirty, so the save has something to clear.
    session->mapStore.setRoadAt({32, 30}, 6);
    ASSERT_TRUE(state->documentChanged());
    const std::string path = folder.file("saved.ca");
    // The save writes into a copy of the sample archive at a new path.
    std::filesystem::copy_file(folder.path() / "sample.ca", path);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(saveZK3Map(path, "saved", "sav0", state->players[1].playerHandle));
    const std::string saveLog = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(state->documentChanged()) << "after the save";
    // find equal to rfind means the line appears at most once. This also holds when it is absent,
    // since both are then npos.
    EXPECT_EQ(saveLog.find("Saving player: Aldric"), saveLog.rfind("Saving player: Aldric")) << saveLog;

    // A second edit after the save gives the load something to discard.
    session->mapStore.setRoadAt({33, 30}, 6);
    ASSERT_TRUE(state->documentChanged());
    MapHeader header;
    // The header is given the current version before loading.
    header.version = MapHeader::CurrentVersion;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(loadZK3Map(path.c_str(), "sav0", header, ""));
    const std::string loadLog = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(state->documentChanged()) << "after the load";
    // A load must not go through any save path; no "Saving player" line may appear.
    EXPECT_EQ(loadLog.find("Saving player"), std::string::npos) << loadLog;
}

} // namespace
