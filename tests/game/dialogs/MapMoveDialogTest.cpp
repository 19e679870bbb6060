// The map move dialog on an 8 x 8 map of the editor the start lines bring up:
// which offsets move, what moves with a cell, what the strips left behind
// hold, objects moved or destroyed, and how the offset fields read.
#include "game/dialogs/EIGMapMoveDialog.h"

#include "fixtures/StartedEditor.h"
#include "game/dialogs/MapGeneration.h"
#include "game/gfx/GfxMgr.h"
#include "game/map/MapStore.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture: a started editor whose map is set to 8 x 8 and emptied. Every cell's terrain word is
// then tagged with the cell's own index, so each test can tell where a moved cell came from.
struct MapMove : StartedEditorState {
    static constexpr int N = 8;
    void SetUp() override
    {
        StartedEditorState::SetUp();
        map().setSize(N, N);
        doEmptyMap(2, 0);
        // Each cell's type, height and top bits tell where it came from.
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const uint32_t word = map().getTerrainAt({x, y});
                // The mask keeps bits 0-11 and 20-27 and clears the rest, then the index y * N + x
                // is put at bit 12; the tests read it back through terrainHeight, so cell (3, 2)
                // reads 19.
                map().setTerrainAt({x, y}, (word & 0x0FF00FFFu) | uint32_t(y * N + x) << 12);
            }
    }
    MapStore& map() { return session->mapStore; }
    uint32_t height(int x, int y) { return terrainHeight(map().getTerrainAt({x, y})); }
    // Copies all CellCount terrain words, so two snapshots compare whole.
    std::vector<uint32_t> words() { return {map().getTerrainWords(), map().getTerrainWords() + MapStore::CellCount}; }
    ObjectId place(const char* name, Point<int> at)
    {
        const RecordHandle props = session->findByNameIndex(name);
        // Returns 0 when the name is unknown or the unit cannot be made; otherwise returns the
        // object linked from the cell it stands on.
        if (!props || !session->newUnit(ResourcePlayer, props, at, 0, 0))
            return 0;
        return map().getLink(map().getCellValue(at)).objectId;
    }
};

TEST_F(MapMove, offsets_out_of_range_or_zero_change_nothing)
{
    const std::vector<uint32_t> before = words();
    const int32_t count = map().getChangeCount();
    const struct {
        int32_t x, y;
    } cases[] = {{0, 0}, {N, 0}, {0, -N}, {-N, 3}, {2, N + 5}};
    for (const auto& c : cases)
        EIGMapMoveDialog::moveMap(c.x, c.y);
    EXPECT_EQ(words(), before);
    // Not even the change counter moves for these offsets.
    EXPECT_EQ(map().getChangeCount(), count);
}

TEST_F(MapMove, one_column_left_carries_landscape_and_roads_and_clears_the_last_column)
{
    map().setRoadAt({5, 2}, 0x5);
    const int32_t road = map().getRoadAt({5, 2});
    ASSERT_NE(road, 0);
    const uint32_t isleAndTile = map().getTerrainAt({4, 2}) & 0x0FF000FFu;
    const int32_t count = map().getChangeCount();
    EIGMapMoveDialog::moveMap(1, 0);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x + 1 < N; ++x)
            ASSERT_EQ(height(x, y), uint32_t(y * N + x + 1)) << x << "," << y;
        EXPECT_EQ(height(N - 1, y), 0u);
        EXPECT_EQ(terrainType(map().getTerrainAt({N - 1, y})), 0u);
        EXPECT_EQ(map().getRoadAt({N - 1, y}), 0);
    }
    // The road moves with its cell from (5, 2) to (4, 2); only its low four bits are compared.
    EXPECT_EQ(map().getRoadAt({4, 2}) & 0xF, road & 0xF);
    EXPECT_EQ(map().getRoadAt({5, 2}), 0);
    // The isle id stays with its cell.
    EXPECT_EQ(map().getTerrainAt({4, 2}) & 0x0FF00000u, isleAndTile & 0x0FF00000u);
    EXPECT_GT(map().getChangeCount(), count);
}

TEST_F(MapMove, negative_offsets_move_towards_larger_coordinates)
{
    EIGMapMoveDialog::moveMap(-3, -2);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Content moves 3 right and 2 down: cell (5, 4) holds 18, the index of old (2, 2), and
            // the strips with x < 3 or y < 2 are empty.
            const uint32_t expected = x >= 3 && y >= 2 ? uint32_t((y - 2) * N + x - 3) : 0u;
            ASSERT_EQ(height(x, y), expected) << x << "," << y;
            if (x < 3 || y < 2) {
                ASSERT_EQ(terrainType(map().getTerrainAt({x, y})), 0u);
            }
        }
}

TEST_F(MapMove, objects_follow_their_cells_and_one_that_cannot_stand_is_destroyed)
{
    const ObjectId moved = place("Stone1", {5, 3});
    ASSERT_NE(moved, 0u);
    // The stone at (5, 3) moves with its cell to (4, 3).
    EIGMapMoveDialog::moveMap(1, 0);
    ASSERT_NE(map().getObject(moved), nullptr);
    EXPECT_EQ(map().getObject(moved)->x, 4);
    EXPECT_EQ(map().getObject(moved)->y, 3);

    // A 2 x 2 rock is placed one cell further on both axes: at the right edge that is off the map.
    const ObjectId rock = place("Rock_large_1", {7, 5});
    ASSERT_NE(rock, 0u);
    EIGMapMoveDialog::moveMap(-1, 0);
    const ObjectEntry* gone = map().getObject(rock);
    // The rock may be gone from the store or only flagged destroyed; either passes.
    EXPECT_TRUE(!gone || (gone->flags & ObjectFlags::Destroyed));
    ASSERT_NE(map().getObject(moved), nullptr);
    // The stone comes back one column right, to x 5.
    EXPECT_EQ(map().getObject(moved)->x, 5);
}

TEST_F(MapMove, offset_fields_read_their_number_and_show_it)
{
    // Dialog 77 sits on the root view, so the root can later show whether the dialog was closed.
    auto* dialog = new EIGMapMoveDialog(77, state->getRootView(), Rect{100, 100, 200, 180}, "Move", true, true);
    auto* field = dynamic_cast<IGEdit*>(dialog->root->childFromID(EIGMapMoveDialog::XOffsetId));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), "0");
    const struct {
        std::string text;
        int32_t value;
        const char* shown;
    } cases[] = {
        {"12abc", 12, "12"}, {"  \t-7", -7, "-7"}, {"abc", 0, "0"}, {"", 0, "0"}, {"+007", 7, "7"},
        {std::string(1000, '9'), 2147483647, "2147483647"}, {"-" + std::string(1000, '9'), -2147483647 - 1, "-2147483648"},
        {"2147483648", 2147483647, "2147483647"},
    };
    for (const auto& c : cases) {
        field->setTextString(c.text, false);
        EXPECT_EQ(EIGMapMoveDialog::intFromIGEdit(field), c.value) << c.text.substr(0, 20);
        EXPECT_EQ(field->getText(), c.shown);
    }
    // "ok" moves by both fields; the dialog stays open.
    field->setTextString("1", false);
    dynamic_cast<IGEdit*>(dialog->root->childFromID(EIGMapMoveDialog::YOffsetId))->setTextString("0", false);
    // Notification code 2 on the ok control moves the map by (1, 0), so cell (0, 0) then holds
    // index 1, from old (1, 0).
    dialog->onNotify(dialog->root->childFromID(EIGMapMoveDialog::OkId), 2);
    EXPECT_EQ(height(0, 0), 1u);
    EXPECT_EQ(state->getRootView()->childFromID(77), dialog);
    dialog->onNotify(dialog->root->childFromID(EIGMapMoveDialog::CancelId), 2);
    // Cancel takes the dialog off the root view.
    EXPECT_EQ(state->getRootView()->childFromID(77), nullptr);
}

} // namespace
