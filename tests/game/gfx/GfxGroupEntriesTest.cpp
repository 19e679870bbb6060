/*
 * Checks how adding a group reads its two archive entries: the 'bmap' footprint with its frame
 * table, and the 'path' records. Damage in either falls back to the one-frame defaults and logs a
 * reason. Entries are built byte by byte with ByteWriter, and each parameterised case pairs an
 * input with the footprint, frame count, path count and hotspot flags it should leave. A separate
 * test traces how path ids are sorted into hotspots, indexed points, extra points and paths, and
 * how getPath builds reversed paths on demand.
 */
#include "fixtures/GfxGroupEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

struct PathRecord {
    uint32_t id;
    uint32_t count;  // k as written
    std::vector<Point<int>> points;
};

// Writes the 8-byte header and the record count, then each record's id, its count field and its
// points as raw 32-bit pairs. The points written do not depend on the count field, so a record can
// claim a count its points do not match.
std::vector<uint8_t> pathEntry(const std::vector<PathRecord>& records, uint32_t recordCount)
{
    ByteWriter w;
    w.text("PATHHEAD", 8).u32(recordCount);
    for (const PathRecord& r : records) {
        w.u32(r.id).u32(r.count);
        for (const Point<int>& p : r.points)
            w.u32(uint32_t(p.x)).u32(uint32_t(p.y));
    }
    return w.bytes;
}
std::vector<uint8_t> pathEntry(const std::vector<PathRecord>& records) { return pathEntry(records, uint32_t(records.size())); }

// Drops bytes from the end to make an entry that stops short.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t dropped)
{
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

struct EntryCase {
    const char* what;
    std::vector<uint8_t> bitmap;  // empty: no 'bmap'
    std::vector<uint8_t> paths;   // empty: no 'path'
    bool footprint;
    uint32_t width, height, frameCount;
    uint32_t pathCount;  // paths with points
    uint32_t hotspotFlags;
    const char* logged;  // "" when nothing may be logged
};

// Only the two dimensions vary; the two fields after them are fixed at 1.
std::vector<uint8_t> bitmapWithDimensions(uint32_t a, uint32_t b)
{
    ByteWriter w;
    w.text("BMAPHEAD", 8).u32(a).u32(b).u32(1).u32(1);
    return w.bytes;
}

const PathRecord walk{2, 2, {{1, 2}, {3, 4}}};
const PathRecord anchor{64, 0, {{32, 60}}};
const PathRecord icon{112, 0, {{32, 10}}};

class GroupEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(GroupEntries, read_or_fall_back_to_the_defaults_without_leaving_the_entry)
{
    const EntryCase& c = GetParam();
    GfxGroupArchive f;
    if (!c.bitmap.empty())
        f.archive.put(BMAP_TAG, "grp", c.bitmap);
    if (!c.paths.empty())
        f.archive.put(PATH_TAG, "grp", c.paths);
    // Every log line written while the group is added is captured for the check at the end.
    const std::string log = gfxLogOf([&] { f.gfx.addGroupFromCache("grp", 1); });
    const GfxMgr::GfxGroup* g = f.gfx.getGroup(graphicsIdOfType(1));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->hasFootprint(), c.footprint);
    EXPECT_EQ(g->footprintWidth(), c.width);
    EXPECT_EQ(g->footprintHeight(), c.height);
    EXPECT_EQ(g->frameCount, c.frameCount);
    ASSERT_NE(g->frameTable, nullptr);
    // Whatever the input, the frame table spans width times height and its last cell is 1.
    EXPECT_EQ(g->frameTable[c.width * c.height - 1], 1u);
    uint32_t paths = 0;
    for (const pathStruct& p : g->paths)
        paths += p.count > 0 ? 1 : 0;
    EXPECT_EQ(paths, c.pathCount);
    EXPECT_EQ(g->hotspotFlags, c.hotspotFlags);
    if (*c.logged)
        EXPECT_THAT(log, HasSubstr(c.logged));
    else
        EXPECT_EQ(log, "");
    // Even when reading stops on damage, every entry opened is closed again.
    EXPECT_EQ(f.archive.openEntries(), 0);
}

// In paths_and_hotspots, walk counts as the one path while anchor and icon set flags 1 and 2.
// table_past_the_end must be rejected although 0x10000 times 0x10001 wraps to 0x10000 in 32 bits.
// point_count_past_the_end claims 0x20000000 points, whose 8 bytes each also wrap to 0.
INSTANTIATE_TEST_SUITE_P(
    GfxMgr, GroupEntries,
    ::testing::Values(
        EntryCase{"no_entries", {}, {}, false, 1, 1, 1, 0, 0, ""},
        EntryCase{"footprint", bitmapEntry(3, 2, 4), {}, true, 3, 2, 4, 0, 0, ""},
        EntryCase{"paths_and_hotspots", bitmapEntry(2, 2), pathEntry({walk, anchor, icon}), true, 2, 2, 1, 1, 3, ""},
        EntryCase{"seventeen_frame_records_keep_sixteen", bitmapEntry(2, 2, 17), {}, true, 2, 2, 16, 0, 0, "beyond 16"},
        EntryCase{"zero_dimension", bitmapWithDimensions(0, 5), {}, false, 1, 1, 1, 0, 0, "Damaged frame table"},
        EntryCase{"table_past_the_end", bitmapWithDimensions(0x10000, 0x10001), {}, false, 1, 1, 1, 0, 0, "Damaged frame table"},
        EntryCase{"records_past_the_end", cut(bitmapEntry(2, 2, 3), 4), {}, false, 1, 1, 1, 0, 0, "Damaged frame table"},
        EntryCase{"point_count_past_the_end", {}, pathEntry({anchor, {5, 0x20000000, {{1, 1}}}}), false, 1, 1, 1, 0, 0, "Damaged paths"},
        EntryCase{"record_count_past_the_end", {}, pathEntry({walk}, 0x7FFFFFFF), false, 1, 1, 1, 0, 0, "Damaged paths"},
        EntryCase{"cut_inside_a_hotspot", {}, cut(pathEntry({walk, icon}), 4), false, 1, 1, 1, 0, 0, "Damaged paths"},
        EntryCase{"ids_104_to_111_have_no_slot", {}, pathEntry({{104, 1, {{7, 7}}}, {111, 1, {{8, 8}}}, anchor}), false, 1, 1, 1, 0, 1, "path id 111 has no slot"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(GfxMgr, path_records_fill_hotspots_extra_and_indexed_points)
{
    GfxGroupArchive f;
    // Ids 70 and 113 are single hotspot points, 97 is an indexed point and 4 is a three-point
    // path. Id 70 claims 99 points but carries one.
    std::vector<PathRecord> records = {{70, 99, {{5, 6}}}, {113, 0, {{-1, -2}}}, {97, 0, {{9, 9}}}, {4, 3, {{1, 1}, {2, 2}, {3, 3}}}};
    // Five records at ids 80 to 84, one more than the extra-point limit, so the last is dropped
    // with a log line.
    for (int i = 0; i < 5; ++i)
        records.push_back({uint32_t(80 + i), 0, {{i, i}}});
    f.archive.put(PATH_TAG, "grp", pathEntry(records));
    EXPECT_THAT(gfxLogOf([&] { f.gfx.addGroupFromCache("grp", 0); }), HasSubstr("more than 4 extra points"));
    GfxMgr::GfxGroup* g = f.gfx.getGroup(0);
    EXPECT_EQ(g->hotspotA, (Point<int>{5, 6})) << "id 70 takes one point whatever k says";
    EXPECT_EQ(g->hotspotB, (Point<int>{-1, -2}));
    // Both hotspot points were found, giving flags 3.
    EXPECT_EQ(g->hotspotFlags, 3u);
    EXPECT_EQ(g->indexedPoints[1], (Point<int>{9, 9}));
    EXPECT_EQ(g->extraPointCount, 4u);
    // Extra point 3 comes from id 83, the fourth of the five.
    EXPECT_EQ(g->extraPoints[3], (Point<int>{3, 3}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g->header), 8), "PATHHEAD");

    const pathStruct* forward = g->getPath(4);
    ASSERT_EQ(forward->count, 3u);
    EXPECT_THAT(std::vector<Point<int>>(forward->points, forward->points + 3),
                ElementsAre(Point<int>{1, 1}, Point<int>{2, 2}, Point<int>{3, 3}));
    // Path 20 is path 4 reversed, 16 ids further on.
    const pathStruct* back = g->getPath(20);
    ASSERT_EQ(back->count, 3u);
    EXPECT_THAT(std::vector<Point<int>>(back->points, back->points + 3),
                ElementsAre(Point<int>{3, 3}, Point<int>{2, 2}, Point<int>{1, 1}));
    EXPECT_EQ(g->getPath(20), back) << "built once";
    EXPECT_EQ(g->getPath(36)->count, 0u) << "only 16 to 31 are built as reverses";
    // Ids 64 and -1 fall outside the path table altogether.
    EXPECT_EQ(g->getPath(64), nullptr);
    EXPECT_EQ(g->getPath(-1), nullptr);
}

} // namespace
