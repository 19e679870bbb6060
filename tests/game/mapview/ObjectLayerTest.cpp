/*
 * Checks how InGamePainter draws map objects, using a PainterRig extended with a one-cell unit
 * group, a 2 x 2 house group and three icon pictures. Tests count sprites by vertex colour or look
 * for the texture of a logo image key among the recorded primitives. The cases cover placement
 * ghosts, fog of war, the occupant limit of a building, status and marker icons, night, drawing
 * without acceleration, and the red overlay for blocked footprint cells drawn over objects.
 */
#include "game/mapview/InGamePainter.h"

#include "PainterRig.h"
#include "game/core/ConsoleFlags.h"
#include "game/mapview/DisplayProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace mapview;

namespace {

constexpr uint32_t unitType = 1;
constexpr uint32_t houseType = 2;

// A unit group of 16 x 16 frames and a 2 x 2 building group, both showing frame 1.
struct ObjectRig : PainterRig {
    ObjectRig()
    {
        // The animation shows frame 1 and then halts, so each object shows one fixed picture.
        groups.addGroup(unitType, "unit", {0}, {opFrame(1), opHalt()});
        groups.addFrame("unit", 1, solidPicture(16, 16, 0xFFFF));
        groups.addGroup(houseType, "house", {0}, {opFrame(1), opHalt()}, 2, 2);
        groups.addFrame("house", 1, solidPicture(32, 32, 0xFFFF));
        // These pictures give the logo image keys textures that paintShowsIcon can find.
        for (const char* icon : {"happy.tga", "flag0.tga", "hithard.tga"})
            groups.archive.put(IMAG_TAG, icon, solidPicture(8, 8, 0xFF00));
        // placingMarker is global and shared across tests, so the destructor puts it back to 0.
        placingMarker.flagGraphicsId = 99;
        // Player 4 is the local player, whose status icons are shown.
        session->myPlayerId = 4;
    }
    ~ObjectRig() { placingMarker.flagGraphicsId = 0; }

    ObjectId unit(uint8_t player, Point<int> home)
    {
        const ObjectId id = addObject(player, home, unitType);
        // Slot 0 starts at 0, while addObject leaves slots 1 and 2 empty with
        // ANIMATION_NUMBER_MASK.
        session->mapStore.getObject(id)->anim[0] = 0;
        return id;
    }
    // Paints a fresh frame and answers whether an icon was drawn under the image number.
    bool paintShowsIcon(uint32_t number)
    {
        driver.primitives.clear();
        // Each call clears the recording and advances the frame before painting, so only this
        // paint's primitives are checked.
        advanceCurrentFrame();
        painter.paint();
        RenderSurface* texture = environment->findTexture(makeImageKey(IMAGE_KIND_LOGO, number));
        for (const RecordingDriver::Primitive& p : driver.primitives)
            if (texture && p.texture == texture)
                return true;
        return false;
    }
};

} // namespace

TEST(ObjectLayer, ghosts_are_translucent_white_or_red_when_blocked)
{
    struct Case {
        uint32_t paintFlags;
        uint32_t colour;
    };
    // Objects of player 0 are drawn as placement ghosts: translucent white normally, and a
    // different colour when placement is blocked.
    for (const Case c : {Case{0, 0x80FFFFFF}, Case{PAINT_PLACING_BLOCKED, 0x7C7C4040}}) {
        ObjectRig rig;
        rig.unit(0, {8, 8});
        rig.painter.paintFlags = c.paintFlags;
        rig.painter.paint();
        EXPECT_EQ(rig.spriteCount(c.colour), 1u) << std::hex << c.colour;
    }
    // Player 0's preview type is drawn as a normal object.
    ObjectRig rig;
    // When the preview type matches the object's type, the object is drawn fully opaque.
    placingMarker.flagGraphicsId = unitType;
    rig.unit(0, {8, 8});
    rig.painter.paint();
    EXPECT_EQ(rig.spriteCount(0xFFFFFFFF), 1u);
}

TEST(ObjectLayer, normal_objects_need_their_cell_and_the_one_below_explored)
{
    ObjectRig rig;
    setFogOfWarPlayer(4);
    MapStore& map = rig.session->mapStore;
    const ObjectId id = rig.unit(4, {8, 8});
    // With only the object's own cell explored, fog still hides it.
    map.explore(4, Point<int>{8, 8}, 0);
    rig.painter.paint();
    EXPECT_EQ(rig.spriteCount(0xFFFFFFFF), 0u);
    map.explore(4, Point<int>{8, 9}, 0);
    advanceCurrentFrame();
    rig.driver.primitives.clear();
    rig.painter.paint();
    EXPECT_EQ(rig.spriteCount(0xFFFFFFFF), 1u);
    // A selected unit pulses instead.
    map.getObject(id)->flags |= OBJECT_FLAG_SELECTED;
    advanceCurrentFrame();
    rig.driver.primitives.clear();
    rig.painter.paint();
    // A selected unit takes the pulse colour in place of plain white.
    EXPECT_EQ(rig.spriteCount(dayLight.pulseColour), 1u);
    EXPECT_NE(dayLight.pulseColour, 0xFFFFFFFFu);
}

TEST(ObjectLayer, a_building_with_70_occupants_draws_64_of_them)
{
    ObjectRig rig;
    MapStore& map = rig.session->mapStore;
    ObjectEntry house{};
    house.x = 8;
    house.y = 8;
    house.typeId = houseType;
    house.flags = OBJECT_FLAG_STRUCTURE;
    house.anim[1] = house.anim[2] = ANIMATION_NUMBER_MASK;
    // Per addObject's formula, cell (8, 8) has draw pixels 64 x 0 + 16384 and 32 x 16 + 32.
    house.setPixels(16384, 32 * 16 + 32);
    const ObjectId building = map.newObject(4, house);
    map.setObject(building);
    for (int i = 0; i < 70; ++i)
        rig.unit(4, i % 2 ? Point<int>{8, 8} : Point<int>{7, 7});
    // One on a neighbouring cell is no occupant and is drawn on its own.
    rig.unit(4, {9, 9});
    rig.painter.paint();
    // The house, 64 of the 70 occupants, and the unit standing apart.
    EXPECT_EQ(rig.spriteCount(0xFFFFFFFF), 1u + 64u + 1u);
}

TEST(ObjectLayer, a_status_icon_shows_for_sixteen_seconds_then_slot_one_is_cleared)
{
    ObjectRig rig;
    const ObjectId id = rig.unit(4, {8, 8});
    ObjectEntry* unit = rig.session->mapStore.getObject(id);
    // Slot 1 gets status 1, starting at time 447.
    MapStore::activateAnimation(unit, 1, 1, 447.0);
    rig.session->gameClock->setTime(450.0);
    // Status icons are looked up under 0x4000 plus the status number. Three seconds after the
    // start, it shows.
    EXPECT_TRUE(rig.paintShowsIcon(0x4000 + 1));
    rig.session->gameClock->setTime(447.0 + 17.0);
    // Seventeen seconds after the start is past the sixteen-second window, so the icon is gone and
    // slot 1 is emptied to the mask.
    EXPECT_FALSE(rig.paintShowsIcon(0x4000 + 1));
    EXPECT_EQ(unit->anim[1] & ANIMATION_NUMBER_MASK, ANIMATION_NUMBER_MASK);
    // Not yet started: nothing.
    MapStore::activateAnimation(unit, 1, 1, 500.0);
    EXPECT_FALSE(rig.paintShowsIcon(0x4000 + 1));
}

TEST(ObjectLayer, a_status_without_a_picture_leaves_the_marker_icon)
{
    ObjectRig rig;
    const ObjectId id = rig.unit(4, {8, 8});
    ObjectEntry* unit = rig.session->mapStore.getObject(id);
    unit->flags |= 4u << 24;  // marker 4: "flag0.tga"
    MapStore::activateAnimation(unit, 1, 45, 447.0);
    rig.session->gameClock->setTime(450.0);
    // Marker icons use 0x10000 plus the marker number. Status 45 has no picture, so only the
    // marker is drawn.
    EXPECT_TRUE(rig.paintShowsIcon(0x10000 + 4));
    EXPECT_FALSE(rig.paintShowsIcon(0x4000 + 45));
    // Another player's unit shows its marker but never a status.
    MapStore::activateAnimation(unit, 1, 1, 447.0);
    // With the local player switched to 5, player 4's unit belongs to someone else.
    rig.session->myPlayerId = 5;
    EXPECT_TRUE(rig.paintShowsIcon(0x10000 + 4));
    EXPECT_FALSE(rig.paintShowsIcon(0x4000 + 1));
}

TEST(ObjectLayer, no_icons_are_drawn_at_night)
{
    ObjectRig rig;
    const ObjectId id = rig.unit(4, {8, 8});
    ObjectEntry* unit = rig.session->mapStore.getObject(id);
    unit->flags |= 4u << 24;
    // This is set on the painter environment's frame time, not on the game clock.
    rig.environment->frameTime = 5.0;  // the first seconds of a day are night
    EXPECT_FALSE(rig.paintShowsIcon(0x10000 + 4));
    EXPECT_TRUE(dayLight.night);
    // At night, the object is still drawn, tinted with the day-light colour.
    EXPECT_EQ(rig.spriteCount(dayLight.colour), 1u);
}

TEST(ObjectLayer, without_acceleration_nothing_is_drawn)
{
    ObjectRig rig;
    rig.unit(4, {8, 8});
    rig.environment->accelerated = false;
    rig.painter.paint();
    // Acceleration is restored before the checks so the destructor sees the normal state.
    rig.environment->accelerated = true;
    EXPECT_EQ(rig.spriteCount(0xFFFFFFFF), 0u);
    // No base tiles are counted either, so the whole paint was skipped.
    EXPECT_EQ(rig.painter.baseTileCount, 0);
}

// A neighbour's picture covers the tinted ground of the footprint cells it
// stands on; the blocked ones are drawn again, translucent red, over it.
TEST(ObjectLayer, blocked_footprint_cells_show_over_the_objects_standing_on_them)
{
    struct Case {
        const char* what;
        uint32_t maskRow0;  // bit dx: the cell (6 - dx, 6) of the 2 x 2 footprint at (6, 6)
        bool showActive;
        std::vector<int> redColumns;  // the x of the cells drawn red over the house
    };
    const Case cases[] = {
        {"the cell under the house is blocked", 0x2, true, {5}},
        {"both cells of the row", 0x3, true, {6, 5}},
        {"nothing blocked", 0x0, true, {}},
        {"the preview switched off", 0x2, false, {}},
    };
    for (const Case& c : cases) {
        ObjectRig rig;
        MapStore& map = rig.session->mapStore;
        ObjectEntry house{};
        house.x = 5;
        house.y = 7;
        house.typeId = houseType;
        house.flags = OBJECT_FLAG_STRUCTURE;
        house.anim[1] = house.anim[2] = ANIMATION_NUMBER_MASK;
        // The draw pixels follow the same formula for cell (5, 7), so the house covers the row 6
        // cells (5, 6) and (6, 6) of the footprint at (6, 6).
        house.setPixels(uint16_t(64 * (7 - 5) + 16384), uint16_t(32 * (5 + 7) + 32));
        map.setObject(map.newObject(4, house));
        // Only row 0 of the 32-row mask is set; rows 1 and up stay zero.
        uint32_t mask[32] = {c.maskRow0};
        rig.painter.setPlacingObject(mask);
        rig.painter.setPlacingMode(2, 2);
        rig.painter.hilite(6, 6);
        // flagShowActive is global, so it is restored right after the paint.
        flagShowActive = c.showActive;
        rig.painter.paint();
        flagShowActive = true;
        // Sprites are the primitives with a nonzero z, and the last one is the house, so only
        // quads after it are drawn over it.
        size_t lastSprite = 0;
        for (size_t i = 0; i < rig.driver.primitives.size(); ++i)
            if (rig.driver.primitives[i].vertices[0].z != 0)
                lastSprite = i;
        ASSERT_GT(lastSprite, 0u) << c.what << ": the house was drawn";
        std::vector<int> red;
        for (int x = 4; x <= 7; ++x)
            for (int y = 4; y <= 7; ++y)
                if (const RecordingDriver::Primitive* q = rig.quadOf(x, y, nullptr, lastSprite + 1)) {
                    // Only row 6 touches the house, so no other row may appear after it.
                    EXPECT_EQ(y, 6) << c.what;
                    for (const TexturedVertex& v : q->vertices)
                        EXPECT_EQ(v.colour, FOOTPRINT_BLOCKED_OVER_OBJECTS) << c.what;
                    red.push_back(x);
                }
        // Sorted with the largest first to match the expected order, such as {6, 5}.
        std::sort(red.begin(), red.end(), std::greater<>());
        EXPECT_EQ(red, c.redColumns) << c.what;
    }
}
