/*
 * Tests DataCache, which loads images and text from an archive, keys them by tag and name, and
 * keeps them in a slot table with use stamps and statistics. decodeImageTokens is first checked
 * alone on streams of literal runs and back references. The cache tests then load raw and coded
 * entries built by imageEntry, check that damaged entries are refused or zero-filled, count hits,
 * insertions, evictions and clears, and steer eviction by setting node stamps by hand. Each test
 * attaches the archive with setArchive and detaches it with setArchive(nullptr).
 */
#include "functional/render/DataCache.h"

#include "fixtures/ImageEntry.h"
#include "fixtures/MemoryArchive.h"

#include <gtest/gtest.h>

namespace {

// The home lambda below lays a tag out low byte first.
constexpr uint32_t IMAG = makeArchiveTag('i', 'm', 'a', 'g');
constexpr uint32_t TEXT = makeArchiveTag('t', 'e', 'x', 't');

// Copies width * height words from the node's surface, treating its rows as packed.
std::vector<uint16_t> pixelsOf(const ImageDataCacheNode* node)
{
    auto* p = static_cast<const uint16_t*>(node->surface.pixels);
    return std::vector<uint16_t>(p, p + node->surface.width * node->surface.height);
}

struct DecodeCase {
    const char* what;
    std::vector<uint16_t> stream;
    // This is the size of the output buffer, and decoding must stop at it.
    size_t pixelCount;
    // The expected return value. pixels is the whole buffer afterwards, with zeros where nothing
    // was written.
    bool ok;
    std::vector<uint16_t> pixels;
};

} // namespace

TEST(DataCache, token_streams_decode_as_literal_runs_and_back_references)
{
    std::vector<uint16_t> run256(257, 0x1234);
    run256[0] = 0x00FF;
    // From these cases: a word with high byte 0 starts a run of low byte + 1 literals. A nonzero
    // high byte copies from that many pixels back, with 0xFF meaning the next word holds the
    // distance. The copy is low byte + 1 pixels long, with low byte 0xFF meaning a 32-bit length
    // follows, low word first. So 0x0103 after one literal adds four copies, five pixels in all.
    const DecodeCase cases[] = {
        {"one literal", {0x0000, 0xABCD}, 1, true, {0xABCD}},
        {"distance 1 repeats", {0x0000, 0x0F0F, 0x0103}, 5, true, {0x0F0F, 0x0F0F, 0x0F0F, 0x0F0F, 0x0F0F}},
        {"copy of earlier output", {0x0001, 1, 2, 0x0201}, 4, true, {1, 2, 1, 2}},
        {"long distance word", {0x0001, 7, 8, 0xFF01, 2}, 4, true, {7, 8, 7, 8}},
        {"32-bit length", {0x0000, 5, 0x01FF, 3, 0}, 4, true, {5, 5, 5, 5}},
        {"distance word then 32-bit length", {0x0000, 9, 0xFFFF, 1, 2, 0}, 3, true, {9, 9, 9}},
        {"reference before the first pixel", {0x0105}, 6, false, {0, 0, 0, 0, 0, 0}},
        {"more pixels than the picture", {0x0001, 1, 2}, 1, false, {0}},
        {"stream ends inside a literal run", {0x0003, 1, 2}, 4, false, {0, 0, 0, 0}},
        {"stream ends before a distance word", {0x0000, 1, 0xFF00}, 2, false, {1, 0}},
    };
    for (const auto& c : cases) {
        // The buffer starts zeroed, so the failing cases show that a run or reference that does
        // not fit, or runs out of input, writes nothing while earlier pixels stay.
        std::vector<uint16_t> out(c.pixelCount, 0);
        EXPECT_EQ(decodeImageTokens(c.stream.data(), c.stream.size(), out.data(), out.size()), c.ok) << c.what;
        EXPECT_EQ(out, c.pixels) << c.what;
    }
    // 0x00FF announces 256 literals, the longest run one word gives.
    std::vector<uint16_t> out(256, 0);
    EXPECT_TRUE(decodeImageTokens(run256.data(), run256.size(), out.data(), out.size()));
    EXPECT_EQ(out, std::vector<uint16_t>(256, 0x1234));
}

TEST(DataCache, loads_raw_and_coded_images_with_their_description_and_offset)
{
    MemoryArchive archive;
    // imageEntry takes width, height, coding, the pixel words and optionally the two offsets.
    // Codings 0 and 2 store the pixels as they are, and coding 1 stores a token stream.
    archive.put(IMAG, "raw", imageEntry(2, 2, 0, {1, 2, 3, 4}, -3, 5));
    archive.put(IMAG, "two", imageEntry(1, 2, 2, {7, 8}));
    // Coded stream of odd length: the trailing byte is ignored.
    auto coded = imageEntry(3, 1, 1, {0x0000, 0x00AA, 0x0101});
    coded.push_back(0x55);
    archive.put(IMAG, "coded", coded);

    DataCache cache(31);
    cache.setArchive(&archive);
    // Attaching the archive holds one reference on it, and setArchive(nullptr) drops it again.
    EXPECT_EQ(archive.references(), 2);

    ImageDataCacheNode* raw = cache.loadImage("raw");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->surface.width, 2);
    // The pitch is in bytes: two pixels of 16 bits each.
    EXPECT_EQ(raw->surface.pitch, 4);
    EXPECT_EQ(raw->surface.bitsPerPixel, 16);
    EXPECT_EQ(raw->surface.alphaMask, 0xF000u);
    EXPECT_EQ(raw->offsetX, -3);
    EXPECT_EQ(raw->offsetY, 5);
    EXPECT_EQ(pixelsOf(raw), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(pixelsOf(cache.loadImage("two")), (std::vector<uint16_t>{7, 8}));
    // The stream is one literal 0xAA followed by a copy of two pixels at distance 1.
    EXPECT_EQ(pixelsOf(cache.loadImage("coded")), (std::vector<uint16_t>{0xAA, 0xAA, 0xAA}));
    // Every entry opened while loading has been closed again.
    EXPECT_EQ(archive.openEntries(), 0);

    cache.setArchive(nullptr);
    EXPECT_EQ(archive.references(), 1);
}

TEST(DataCache, damaged_entries_are_refused_or_cut_never_read_past)
{
    MemoryArchive archive;
    archive.put(IMAG, "short-header", std::vector<uint8_t>(10, 0));
    archive.put(IMAG, "huge", imageEntry(65535, 65535, 0, {}));
    archive.put(IMAG, "short-raw", imageEntry(2, 2, 0, {9}));
    archive.put(IMAG, "bad-stream", imageEntry(2, 1, 1, {0x0000, 4, 0x0310}));
    DataCache cache(31);
    cache.setArchive(&archive);

    // A short header, or a picture too large for its data, gives no node. Data that runs short is
    // cut instead, leaving the rest zero. In bad-stream, 0x0310 reaches three pixels back after
    // only one literal, so the 4 stays alone.
    EXPECT_EQ(cache.loadImage("short-header"), nullptr);
    EXPECT_EQ(cache.loadImage("huge"), nullptr);
    EXPECT_EQ(pixelsOf(cache.loadImage("short-raw")), (std::vector<uint16_t>{9, 0, 0, 0}));
    EXPECT_EQ(pixelsOf(cache.loadImage("bad-stream")), (std::vector<uint16_t>{4, 0}));
    cache.setArchive(nullptr);
}

TEST(DataCache, hits_misses_and_sixteen_character_keys)
{
    MemoryArchive archive;
    // A key holds at most sixteen characters, so the 19-character name below finds the same node
    // without opening the archive again.
    archive.put(IMAG, "abcdefghijklmnop", imageEntry(1, 1, 0, {42}));
    archive.put(TEXT, "notes", {'h', 'i'});
    DataCache cache(31);
    cache.setArchive(&archive);
    uint32_t ev, ins, cl, hit, used;

    // A missing entry is not cached, so asking for it twice inserts nothing.
    EXPECT_EQ(cache.loadImage("missing"), nullptr);
    EXPECT_EQ(cache.loadImage("missing"), nullptr);
    cache.getStatistics(&ev, &ins, &cl, &hit, &used);
    EXPECT_EQ(ins, 0u);
    EXPECT_EQ(used, 0u);

    ImageDataCacheNode* first = cache.loadImage("abcdefghijklmnop");
    ImageDataCacheNode* longer = cache.loadImage("abcdefghijklmnopXYZ");
    EXPECT_EQ(first, longer);
    EXPECT_EQ(archive.entryOpens, 1);

    TextDataCacheNode* text = cache.loadText("notes");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->size, 2u);
    EXPECT_EQ(text->data[1], 'i');

    // There are two insertions, the image and the text. The one hit is the longer name finding the
    // image.
    cache.getStatistics(&ev, &ins, &cl, &hit, &used);
    EXPECT_EQ(ev, 0u);
    EXPECT_EQ(ins, 2u);
    EXPECT_EQ(hit, 1u);
    EXPECT_EQ(used, 2u);

    cache.clear();
    cache.getStatistics(&ev, &ins, &cl, &hit, &used);
    // clear counts each node it drops.
    EXPECT_EQ(cl, 2u);
    EXPECT_EQ(used, 0u);
    cache.setArchive(nullptr);
}

TEST(DataCache, a_full_probe_window_evicts_the_last_older_node)
{
    // With one slot all keys share the home slot and the window is that slot:
    // the ninth insert has nowhere else to go.
    MemoryArchive archive;
    for (int i = 0; i < 9; ++i)
        archive.put(IMAG, "img" + std::to_string(i), imageEntry(1, 1, 0, {uint16_t(i)}));
    // With one slot, the second image finds it taken and evicts img0, leaving one node in use.
    DataCache cache(1);
    cache.setArchive(&archive);
    ASSERT_NE(cache.loadImage("img0"), nullptr);
    ASSERT_NE(cache.loadImage("img1"), nullptr);
    uint32_t ev, ins, cl, hit, used;
    cache.getStatistics(&ev, &ins, &cl, &hit, &used);
    EXPECT_EQ(ev, 1u);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(pixelsOf(cache.loadImage("img1")), std::vector<uint16_t>{1});
    cache.setArchive(nullptr);
}

TEST(DataCache, eviction_prefers_a_node_stamped_before_the_home_node)
{
    // Capacity 29 * 8 + 1 keeps the probe sequence distinct; find names that share a home slot.
    MemoryArchive archive;
    DataCache cache(233);
    cache.setArchive(&archive);
    std::vector<std::string> names;
    // Recomputes the home slot from the key layout: the tag low byte first, then up to 16 name
    // bytes, zero-padded to 20 bytes. It XORs the five 32-bit little-endian words and takes the
    // result modulo 233.
    auto home = [](const std::string& name) {
        uint8_t key[20] = {};
        uint32_t tag = IMAG;
        key[0] = uint8_t(tag), key[1] = uint8_t(tag >> 8), key[2] = uint8_t(tag >> 16), key[3] = uint8_t(tag >> 24);
        std::memcpy(key + 4, name.data(), std::min<size_t>(name.size(), 16));
        uint32_t h = 0;
        for (int i = 0; i < 20; i += 4)
            h ^= uint32_t(key[i]) | uint32_t(key[i + 1]) << 8 | uint32_t(key[i + 2]) << 16 | uint32_t(key[i + 3]) << 24;
        return h % 233;
    };
    // Searches n0, n1 and so on for nine names that share n0's home slot. Eight of them fill its
    // window, and the ninth forces an eviction.
    for (int i = 0; names.size() < 9; ++i) {
        std::string name = "n" + std::to_string(i);
        if (home(name) == home("n0"))
            names.push_back(name);
    }
    for (size_t i = 0; i < names.size(); ++i)
        archive.put(IMAG, names[i], imageEntry(1, 1, 0, {uint16_t(i)}));

    // Fill the window: home node stamped newest, the third node stamped older.
    std::vector<ImageDataCacheNode*> nodes;
    for (int i = 0; i < 8; ++i)
        nodes.push_back(cache.loadImage(names[i].c_str()));
    // Only nodes[2] (stamp 1) and nodes[5] (stamp 2) are older than the home node nodes[0] (stamp
    // 10).
    nodes[2]->useStamp = 1;
    nodes[5]->useStamp = 2;
    nodes[0]->useStamp = 10;
    for (int i : {1, 3, 4, 6, 7})
        nodes[i]->useStamp = 20;
    ASSERT_NE(cache.loadImage(names[8].c_str()), nullptr);

    // Slot order follows insertion, so nodes[5] is the last older one in probe order.
    EXPECT_EQ(archive.entryOpens, 9);
    // nodes[2] is still cached, so no new archive open happens.
    EXPECT_NE(cache.loadImage(names[2].c_str()), nullptr);
    EXPECT_EQ(archive.entryOpens, 9);
    // nodes[5] was evicted, so loading it opens the entry again.
    cache.loadImage(names[5].c_str());
    EXPECT_EQ(archive.entryOpens, 10);
    cache.setArchive(nullptr);
}
