// The header and thumbnail of a map file, and the minimap preview.
#include "fixtures/MemoryArchive.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "game/savegame/MapHeader.h"
#include "game/map/MapStore.h"
#include "game/map/Minimap.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

// Serialises one header into memory: writeMapHeader writes through an EntryWriter over a
// MemoryWriter that appends to `bytes`, and the flush must succeed before the vector holds the
// whole header.
std::vector<uint8_t> headerBytes(const MapHeader& header)
{
    std::vector<uint8_t> bytes;
    MemoryWriter* writer = new MemoryWriter(&bytes);
    EntryWriter out(writer);
    writeMapHeader(out, header);
    EXPECT_TRUE(out.flush());
    writer->release();
    return bytes;
}

// The layout the checks pin down: version bytes first, a 32-byte player-name field at offset 4, a
// 64-byte map-name field at 36, zeros through 107, and the save time at 108 with its low byte
// first, so 0x01020304 puts 0x04 there; 108 + 4 gives the 112 bytes.
TEST(MapHeader, is_112_bytes_with_both_texts_terminated_and_zero_padded)
{
    MapHeader header;
    header.version = MapHeader::CurrentVersion;
    header.mapName = "Isle";
    header.saveTime = 0x01020304;
    const std::vector<uint8_t> bytes = headerBytes(header);
    ASSERT_EQ(bytes.size(), MapHeader::Size);
    EXPECT_EQ(bytes[0], 0x05);
    EXPECT_EQ(bytes[1], 0x20);
    for (size_t i = 4; i < 36; ++i)
        EXPECT_EQ(bytes[i], 0) << "player name byte " << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[36])), "Isle");
    // Byte 40 is the NUL after "Isle" (36 + 4), and the padding runs on up to the save time.
    for (size_t i = 40; i < 108; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[108], 0x04);

    // Names longer than their fields keep their terminators.
    header.playerName = std::string(50, 'p');
    header.mapName = std::string(100, 'm');
    const std::vector<uint8_t> longNames = headerBytes(header);
    ASSERT_EQ(longNames.size(), MapHeader::Size);
    // The writer keeps 31 characters and puts the NUL in the field's last byte, 31 past its start;
    // the map name likewise keeps 63.
    EXPECT_EQ(longNames[4 + 30], 'p');
    EXPECT_EQ(longNames[4 + 31], 0);
    EXPECT_EQ(longNames[36 + 62], 'm');
    EXPECT_EQ(longNames[36 + 63], 0);
    // Reading the clipped bytes back gives the cut names and an unchanged save time.
    MemoryEntry* entry = new MemoryEntry(longNames);
    EntryReader in(entry);
    MapHeader back;
    EXPECT_TRUE(readMapHeader(in, back));
    entry->release();
    EXPECT_EQ(back.playerName, std::string(31, 'p'));
    EXPECT_EQ(back.mapName, std::string(63, 'm'));
    EXPECT_EQ(back.saveTime, header.saveTime);
}

// Each colour channel keeps its high nibble and the alpha nibble is F whatever the source's top
// byte: 0x00123456 gives F, then 1 from 0x12, 3 from 0x34 and 5 from 0x56, so 0xF135.
TEST(Thumbnail, pixels_convert_to_opaque_argb4444)
{
    EXPECT_EQ(thumbnailPixelToArgb4444(0xFFFFFFFF), 0xFFFF);
    EXPECT_EQ(thumbnailPixelToArgb4444(0x00FFFFFF), 0xFFFF);
    EXPECT_EQ(thumbnailPixelToArgb4444(0x00123456), 0xF135);
    EXPECT_EQ(sizeof thumbnailBuffer, size_t(ThumbnailBytes));
}

// The four corner samples fit column 62 + 2 * (y - x) and row x + y for cell (x, y): (0, 31) lands
// at column 124, row 31, and (31, 31) at column 62, row 62. A type-0 cell draws 0, the same value
// as points outside the diamond.
TEST(Minimap, cells_lie_on_a_diamond_in_their_shaded_type_colour)
{
    auto map = std::make_unique<MapStore>(nullptr, 0);
    map->setSize(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            map->setTerrainAt({ x, y }, 2u << TerrainBits::TypeShift);
    map->setTerrainAt({ 0, 0 }, 0);
    SurfaceDesc picture;
    buildMinimapBitmap(&picture, map.get());
    ASSERT_NE(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 126);
    EXPECT_EQ(picture.height, 64);
    const auto* pixels = static_cast<const uint32_t*>(picture.pixels);
    auto at = [&](int column, int row) { return pixels[row * picture.width + column]; };
    EXPECT_EQ(at(62, 0), 0u) << "cell (0, 0) is of type 0";
    EXPECT_EQ(at(124, 31), 0x7F8E5E00u) << "cell (0, 31): the right corner, type 2 shaded by 238";
    EXPECT_EQ(at(62, 62), 0x7F8E5E00u) << "cell (31, 31): the bottom corner";
    EXPECT_EQ(at(0, 31), 0x7F8E5E00u) << "cell (31, 0): the left corner";
    EXPECT_EQ(at(0, 0), 0u) << "outside the diamond";
    _deallocate(picture.pixels);
}

// From a 4 x 4 ramp 0..15, each 2 x 2 step of the target takes the last source pixel of that step:
// target (0, 0) is source (1, 1) = 5 and target (1, 1) is source (3, 3) = 15.
TEST(Minimap, shrinking_samples_the_last_source_pixel_of_each_step_and_never_grows)
{
    std::vector<uint32_t> source(16);
    std::iota(source.begin(), source.end(), 0u);
    std::vector<uint32_t> target(4, 99);
    shrinkImage(2, 2, 4, 4, 2, source.data(), target.data());
    EXPECT_EQ(target, (std::vector<uint32_t> { 5, 7, 13, 15 }));

    std::vector<uint32_t> same(16, 0);
    shrinkImage(4, 4, 4, 4, 4, source.data(), same.data());
    EXPECT_EQ(same, source);

    std::vector<uint32_t> larger(64, 7);
    shrinkImage(8, 8, 4, 4, 8, source.data(), larger.data());
    EXPECT_EQ(larger, std::vector<uint32_t>(64, 7));

    // 510 x 256 down to 128 x 128 does not divide evenly, yet the last target pixel still samples
    // the source's last pixel.
    std::vector<uint32_t> wide(510 * 256);
    std::iota(wide.begin(), wide.end(), 0u);
    std::vector<uint32_t> preview(128 * 128);
    shrinkImage(128, 128, 510, 256, 128, wide.data(), preview.data());
    EXPECT_EQ(preview.back(), wide.back());
}

} // namespace

#include "game/state/MapFiles.h"
#include "game/ui/IGImageResource.h"

namespace {

TEST(Thumbnail, converting_fills_the_list_image_and_gives_it_a_new_id)
{
    IGOwnerImageResource image;
    ASSERT_TRUE(image.open(thumbnailWidth, thumbnailHeight));
    std::vector<uint32_t> shot(thumbnailWidth * thumbnailHeight, 0x00123456);
    shot.back() = 0xFFFFFFFF;
    const uint32_t before = image.id;
    convertScreenShot(shot.data(), &image);
    EXPECT_NE(image.id, before);
    EXPECT_EQ(image.getPixels()[0], 0xF135);
    EXPECT_EQ(image.getPixels()[thumbnailWidth * thumbnailHeight - 1], 0xFFFF);

    IGOwnerImageResource small;
    ASSERT_TRUE(small.open(10, 10));
    small.getPixels()[0] = 7;
    convertScreenShot(shot.data(), &small);
    EXPECT_EQ(small.getPixels()[0], 7) << "an image of another size is left alone";
}

} // namespace
