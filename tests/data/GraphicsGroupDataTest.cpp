// The graphics groups of the packed zk3.ca, read as the database binding reads
// them: one per unit type with a GfxName, at its type id's slot.
#include "fixtures/GfxGroupEntries.h"
#include "fixtures/PackedSampleData.h"
#include "functional/render/DataCache.h"
#include "game/db/DataBase.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/ReadOnlyArena.h"
#include "game/makedb/MakeDefaultDB.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct TypeRecord {
    std::string type;
    std::string gfxName;
    uint32_t typeId;
    uint8_t unitClass;
};

// Walls and gates stand on one cell like persons; the other buildings need room.
uint32_t footprintOfKind(const TypeRecord& t)
{
    // The large rocks are the one resource that covers 2 x 2 cells.
    if (t.type.rfind("Rock_large_", 0) == 0)
        return 2;
    if (t.unitClass != 2 || t.type.rfind("Rampart", 0) == 0 || t.type.rfind("Gate", 0) == 0)
        return 1;
    return 0; // 2 or 3
}

TEST(GraphicsGroupData, every_type_on_the_map_has_a_clean_group_with_a_default_frame_and_its_footprint)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    DataBase* db = nullptr;
    ASSERT_TRUE(makeDefaultDB(&db));
    std::map<uint32_t, TypeRecord> types;
    const uint32_t table = db->getTableId("UnitProperties");
    for (RecordHandle r = db->firstRecord(table); r; r = db->nextChild(r, 0)) {
        const auto* bytes = static_cast<const uint8_t*>(db->getRecordData(r));
        TypeRecord t{std::string(reinterpret_cast<const char*>(bytes + 24), strnlen(reinterpret_cast<const char*>(bytes + 24), 16)),
                     std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), 8)),
                     uint32_t(bytes[42] | bytes[43] << 8), bytes[67]};
        const bool stands = t.unitClass == 1 || t.unitClass == 2 || t.unitClass == 5 || t.unitClass == 6 || t.unitClass == 7;
        EXPECT_EQ(!t.gfxName.empty(), stands) << t.type;
        if (t.gfxName.empty())
            continue;
        auto [it, fresh] = types.emplace(t.typeId, t);
        if (!fresh) {
            EXPECT_EQ(it->second.gfxName, t.gfxName) << "copies of " << t.type << " share one group";
        }
    }
    delete db;
    for (const char* natural : {"Oak", "Stone1", "WheatField", "Fish1"}) {
        bool found = false;
        for (const auto& [id, t] : types)
            found = found || t.type == natural;
        EXPECT_TRUE(found) << natural;
    }
    for (uint32_t cavern = 190; cavern <= 193; ++cavern)
        EXPECT_EQ(types.count(cavern), 1u) << cavern;

    GfxMgr gfx(&theDataCache());
    createReadOnlyArena();
    uint32_t highest = 0;
    uint32_t siteFlag = 0;
    const std::string log = gfxLogOf([&] {
        for (const auto& [id, t] : types) {
            EXPECT_EQ(gfx.addGroupFromCache(t.gfxName.c_str(), id), id & 0x3FF);
            highest = std::max(highest, id & 0x3FF);
        }
        siteFlag = gfx.addGroupFromCache("bv.flag", highest + 1);
        gfx.addGroupFromCache("fbhnen", 0);
        sealReadOnlyArena();
    });
    EXPECT_EQ(log, "") << "no damaged entry, no invalid program";

    auto expectDrawable = [&](uint32_t slot, const std::string& what) {
        GfxMgr::GfxGroup* group = gfx.getGroup(slot << GFX_GROUP_SHIFT);
        ASSERT_NE(group, nullptr) << what;
        ASSERT_NE(group->defaultFrame, 0u) << what;
        const GfxMgr::Gfx* frame = gfx.getGfx(slot << GFX_GROUP_SHIFT | group->defaultFrame);
        ASSERT_NE(frame, nullptr) << what;
        EXPECT_GT(frame->width, 0) << what;
        EXPECT_EQ(group->hotspotFlags, 3u) << what;
        EXPECT_EQ(group->hotspotA.y, frame->height - 1) << what << ": the anchor is at the foot";
        EXPECT_LT(group->hotspotB.y, group->hotspotA.y) << what;
    };
    for (const auto& [id, t] : types) {
        SCOPED_TRACE(t.type);
        expectDrawable(id & 0x3FF, t.type);
        const GfxMgr::GfxGroup* group = gfx.getGroup(graphicsIdOfType(id));
        const uint32_t kind = footprintOfKind(t);
        EXPECT_TRUE(group->hasFootprint());
        if (kind == 1 || kind == 2) {
            EXPECT_EQ(group->footprintWidth(), kind);
        } else {
            EXPECT_THAT(group->footprintWidth(), ::testing::AnyOf(2u, 3u));
            EXPECT_EQ(group->extraPointCount, 1u) << "a flag position";
        }
        EXPECT_EQ(group->footprintHeight(), group->footprintWidth());
        const bool moves = t.unitClass == 1 || t.unitClass == 5;
        // The stone wall piece the wall tool shows has its extra animation at
        // index 40; a standing object is drawn whichever of 0, 1, 3 and 10
        // its creation starts; a unit that turns shows 0, 8, 40 or 72 plus its
        // direction (standing, walking, each without and with a load).
        const size_t animations = moves ? 80u : (id & 0xFFFF) == 171 ? 41u : 11u;
        const std::span<const int32_t> table = group->getAnimations(3);
        EXPECT_EQ(table.size(), animations);
        std::vector<size_t> started = {0, 1, 3, 10};
        if (moves) {
            started.clear();
            for (size_t base : {0u, 8u, 40u, 72u})
                for (size_t direction = 0; direction < 8; ++direction)
                    started.push_back(base + direction);
        }
        for (size_t animation : started)
            EXPECT_NE(animation < table.size() ? table[animation] : -1, -1) << "animation " << animation;
    }
    expectDrawable(siteFlag, "bv.flag");
    expectDrawable(0, "fbhnen");
    for (int32_t level = 0; level < 4; ++level) {
        const auto flags = gfx.getGroup(0)->getAnimations(level);
        ASSERT_EQ(flags.size(), 24u) << level;
        for (int32_t entry : flags)
            EXPECT_LT(uint32_t(entry), gfx.getGroup(0)->getPool().size());
    }
    gfx.clear();
}

} // namespace

namespace {

// A wall piece of one link: its arm runs from the post toward the screen
// direction of that neighbour, north (y - 1) up-left, west (x - 1) up-right,
// east (x + 1) down-left and south (y + 1) down-right, so that the pieces of
// a straight wall join up.
TEST(GraphicsGroupData, a_wall_pieces_arm_points_to_its_neighbour)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    struct Link {
        const char* neighbour;
        int mask;
        int dx, dy;  // screen direction of the neighbour's cell
    };
    const Link links[] = {{"north", 1, -1, -1}, {"west", 2, 1, -1}, {"east", 4, -1, 1}, {"south", 8, 1, 1}};
    for (const char* family : {"w1", "w2"})
        for (const Link& link : links) {
            char name[16];
            std::snprintf(name, sizeof name, "%s_%xpi0000", family, link.mask);
            SCOPED_TRACE(std::string(name) + " " + link.neighbour);
            ImageDataCacheNode* node = theDataCache().loadImage(name);
            ASSERT_NE(node, nullptr);
            const SurfaceDesc& s = node->surface;
            ASSERT_NE(s.pixels, nullptr);
            // The post stands at the middle of the bottom cell diamond; its arm reaches the next cell's middle.
            const int postX = s.width / 2, postY = s.height - 32 - 12;
            const auto opaque = [&](int dx, int dy) {
                const int x = postX + dx * 40, y = postY + dy * 20;
                if (x < 0 || y < 0 || x >= s.width || y >= s.height)
                    return false;
                const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(s.pixels) +
                                                                    size_t(y) * size_t(s.pitch));
                return (row[x] >> 12) != 0;
            };
            EXPECT_TRUE(opaque(link.dx, link.dy)) << "toward the neighbour";
            EXPECT_FALSE(opaque(-link.dx, -link.dy)) << "away from it";
            EXPECT_FALSE(opaque(-link.dx, link.dy)) << "mirrored across";
        }
}

// A gate stands in the line of its wall: the north-south gate reaches up-left
// and down-right, the west-east one up-right and down-left, and not across.
TEST(GraphicsGroupData, a_gate_stands_in_the_line_of_its_wall)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    struct Gate {
        const char* name;
        int dx;  // screen x of the neighbour that lies up the line
    };
    for (const Gate gate : {Gate{"gatepal0000", -1}, Gate{"gateram0000", 1}}) {
        SCOPED_TRACE(gate.name);
        ImageDataCacheNode* node = theDataCache().loadImage(gate.name);
        ASSERT_NE(node, nullptr);
        const SurfaceDesc& s = node->surface;
        ASSERT_NE(s.pixels, nullptr);
        const int centreX = s.width / 2, railY = s.height - 32 - 12;
        const auto opaque = [&](int dx, int dy) {
            const int x = centreX + dx * 54, y = railY + dy * 27;
            const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(s.pixels) +
                                                                size_t(y) * size_t(s.pitch));
            return (row[x] >> 12) != 0;
        };
        EXPECT_TRUE(opaque(gate.dx, -1)) << "up the line";
        EXPECT_TRUE(opaque(-gate.dx, 1)) << "down the line";
        EXPECT_FALSE(opaque(-gate.dx, -1)) << "up across";
        EXPECT_FALSE(opaque(gate.dx, 1)) << "down across";
    }
}

} // namespace
