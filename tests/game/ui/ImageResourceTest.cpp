/*
 * Tests picture resources and the image cache. Owner pictures hold a buffer of their own, named
 * pictures are opened from the packed sample archive, and archive pictures are read from a
 * MemoryArchive without passing through the data cache. Reports of missing or damaged data are
 * captured from stderr, and countOf counts occurrences so that a message printed twice is caught.
 */
#include "game/ui/ImageCache.h"
#include "game/ui/IGImageResource.h"

#include "fixtures/ImageEntry.h"
#include "fixtures/PackedSampleData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts overlapping occurrences as well, because each search restarts one byte after the previous
// hit.
int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ImageResources, ids_follow_construction_and_every_open)
{
    IGOwnerImageResource a;
    IGImageResource b;
    // Both classes draw ids from one counter, so consecutive constructions differ by one. Every
    // open takes a new id, even one that fails.
    EXPECT_EQ(b.id, a.id + 1);
    uint32_t before = a.id;
    a.open(2, 2);
    EXPECT_NE(a.id, before);
    before = b.id;
    b.open("no such picture");
    EXPECT_NE(b.id, before);
}

TEST(ImageResources, owner_pictures_describe_their_buffer_and_refuse_bad_sizes)
{
    IGOwnerImageResource r;
    SurfaceDesc d;
    d.width = 99;
    EXPECT_TRUE(r.getInfo(d));
    // An unopened owner picture still reports success, with every field zeroed, including the 99
    // written before.
    EXPECT_EQ((std::vector<int>{d.width, d.height, d.pitch}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_TRUE(r.open(3, 2));
    r.getPixels()[5] = 0xF00F;
    EXPECT_TRUE(r.getInfo(d));
    // 3 x 2 pixels at 16 bits give a 6-byte pitch, and index 5 is the last pixel.
    EXPECT_EQ((std::vector<int>{d.width, d.height, d.pitch, d.bitsPerPixel}), (std::vector<int>{3, 2, 6, 16}));
    EXPECT_EQ(d.alphaMask, ARGB4444_ALPHA_MASK);
    EXPECT_EQ(static_cast<uint16_t*>(d.pixels)[5], 0xF00F);
    // Negative sizes, or sizes over 4096, still return true but leave an empty picture without
    // pixels.
    for (auto size : {std::pair{-1, 5}, std::pair{5, -1}, std::pair{4097, 1}, std::pair{1, 4097}}) {
        EXPECT_TRUE(r.open(size.first, size.second));
        r.getInfo(d);
        EXPECT_EQ(d.width, 0);
        EXPECT_EQ(d.height, 0);
        EXPECT_EQ(r.getPixels(), nullptr);
    }
}

TEST(ImageResources, archive_pictures_keep_the_old_name_on_a_miss_and_stamp_the_cache_on_each_description)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    IGImageResource r;
    SurfaceDesc d;
    // Before any open, getInfo fails.
    EXPECT_FALSE(r.getInfo(d));
    ASSERT_TRUE(r.open("ui.tga"));
    testing::internal::CaptureStderr();
    // The failed open is reported once, and the resource keeps ui.tga, so getInfo still describes
    // it.
    EXPECT_FALSE(r.open("missing.tga"));
    EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(), "DataMissing: 0 missing.tga"), 1);
    EXPECT_STREQ(r.name, "ui.tga");
    uint32_t stamp = dataCacheUseCounter;
    ASSERT_TRUE(r.getInfo(d));
    EXPECT_EQ(d.width, 32);
    // Each successful description advances dataCacheUseCounter by one.
    EXPECT_EQ(dataCacheUseCounter, stamp + 1);
}

TEST(ImageResources, private_archive_pictures_read_their_own_node_past_the_cache)
{
    constexpr uint32_t IMAG = makeArchiveTag('i', 'm', 'a', 'g');
    MemoryArchive archive;
    archive.put(IMAG, "abcdefghijklmnop", imageEntry(2, 1, 0, {0xF00F, 0x0F0F}));
    // A three-byte entry, too short to be a picture.
    archive.put(IMAG, "short", {1, 2, 3});
    uint32_t insertions = 0, hits = 0, unused = 0;
    theDataCache().getStatistics(&unused, &insertions, &unused, &hits, &unused);
    IGArchiveImageResource r;
    SurfaceDesc d;
    EXPECT_FALSE(r.getInfo(d));
    uint32_t before = r.id;
    // Twenty characters name the entry of their first sixteen.
    ASSERT_TRUE(r.open(&archive, "abcdefghijklmnopqrst"));
    EXPECT_NE(r.id, before);
    EXPECT_STREQ(r.name, "abcdefghijklmnop");
    uint32_t stamp = dataCacheUseCounter;
    ASSERT_TRUE(r.getInfo(d));
    EXPECT_EQ(dataCacheUseCounter, stamp + 1);
    EXPECT_EQ((std::vector<int>{d.width, d.height}), (std::vector<int>{2, 1}));
    EXPECT_EQ(static_cast<uint16_t*>(d.pixels)[1], 0x0F0F);
    uint32_t afterInsertions = 0, afterHits = 0;
    theDataCache().getStatistics(&unused, &afterInsertions, &unused, &afterHits, &unused);
    // Reading the private picture leaves the data cache's insertion and hit counts unchanged.
    EXPECT_EQ(afterInsertions, insertions);
    EXPECT_EQ(afterHits, hits);
    // A miss and a damaged entry each drop the picture read before (the sanitizer sees leaks).
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.open(&archive, "missing"));
    EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(), "DataMissing: 0 missing"), 1);
    EXPECT_FALSE(r.getInfo(d));
    EXPECT_EQ(d.pixels, nullptr);
    ASSERT_TRUE(r.open(&archive, "abcdefghijklmnop"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.open(&archive, "short"));
    EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(), "Damaged picture short"), 1);
    EXPECT_FALSE(r.getInfo(d));
    // A null archive fails.
    EXPECT_FALSE(r.open(nullptr, "abcdefghijklmnop"));
    ASSERT_TRUE(r.open(&archive, "abcdefghijklmnop"));
    // Every archive entry opened along the way has been closed again.
    EXPECT_EQ(archive.openEntries(), 0);
}

TEST(ImageCache, one_resource_per_name_missing_ones_reported_once_and_all_deleted_on_clear)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    IGImageResource* skin = loadImage("ui.tga");
    EXPECT_EQ(loadImage("ui.tga"), skin);
    // Names compare case-sensitively, so UI.tga gets a resource of its own.
    EXPECT_NE(loadImage("UI.tga"), skin);
    testing::internal::CaptureStderr();
    IGImageResource* missing = loadImage("nothing.tga");
    // A missing name still yields a resource, cached like any other, whose getInfo fails.
    EXPECT_EQ(loadImage("nothing.tga"), missing);
    EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(), "DataMissing: 0 nothing.tga"), 1);
    ASSERT_NE(missing, nullptr);
    SurfaceDesc d;
    EXPECT_FALSE(missing->getInfo(d));
    EXPECT_TRUE(skin->getInfo(d));
    clearImageCache();
    // Deleted exactly once: the leak report of the tracked heap and the sanitizer would show a miss or a second free.
    IGImageResource* again = loadImage("ui.tga");
    EXPECT_NE(again, nullptr);
    clearImageCache();
}

} // namespace
