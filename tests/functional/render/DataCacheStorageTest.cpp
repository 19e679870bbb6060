#include "functional/render/DataCache.h"

#include "fixtures/MemoryArchive.h"

#include <gtest/gtest.h>

TEST(DataCacheStorage, released_storage_answers_none_and_a_second_release_does_nothing)
{
    MemoryArchive archive;
    // A raw 1 x 1 image: width, height, coding 0, two reserved words, offset, one pixel.
    archive.put(makeArchiveTag('i', 'm', 'a', 'g'), "dot",
                {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0xF2});
    const int referencesBefore = archive.references();
    {
        DataCache cache(8);
        cache.setArchive(&archive);
        ImageDataCacheNode* image = cache.loadImage("dot");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(static_cast<uint16_t*>(image->surface.pixels)[0], 0xF234);

        cache.releaseStorage();
        EXPECT_EQ(cache.loadImage("dot"), nullptr);
        cache.releaseStorage();
        cache.clear();
        uint32_t evictions, insertions, cleared, hits, used;
        cache.getStatistics(&evictions, &insertions, &cleared, &hits, &used);
        EXPECT_EQ(used, 0u);
        cache.setArchive(nullptr);
    }  // the destructor runs after the release: the sanitizer sees no second free
    EXPECT_EQ(archive.references(), referencesBefore);
}
