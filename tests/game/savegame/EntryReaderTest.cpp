// The bounded entry reader and the entry writer over the in-memory archive.
#include "fixtures/MemoryArchive.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(EntryReader, reads_little_endian_fields_and_stops_for_good_at_the_first_short_read)
{
    // Seven bytes are read as fields, leaving two; the entry is made with new and ended with
    // release(), not delete.
    MemoryEntry* entry = new MemoryEntry(ByteWriter().u8(7).u16(0x1234).u32(0xCAFEBABE).u8(1).u8(2).bytes);
    EntryReader in(entry);
    uint8_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0;
    EXPECT_TRUE(in.u8(a));
    EXPECT_TRUE(in.u16(b));
    EXPECT_TRUE(in.u32(c));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 0x1234);
    EXPECT_EQ(c, 0xCAFEBABEu);
    uint32_t cut = 0;
    EXPECT_FALSE(in.u32(cut)) << "two bytes left, four asked";
    // The failure sticks: the u8 below fails although one byte is still there.
    EXPECT_TRUE(in.failed());
    EXPECT_FALSE(in.u8(a)) << "later reads fail too";
    entry->release();
}

TEST(EntryReader, a_text_field_ends_at_its_first_zero_and_never_past_its_width)
{
    struct Case {
        std::vector<uint8_t> field;
        std::string expected;
    };
    // Each field is 8 bytes wide; the third has no zero inside it, so reading stops at the width
    // and the trailing X is left unread.
    const Case cases[] = {
        { ByteWriter().text("abc", 8).bytes, "abc" },
        { ByteWriter().text("", 8).bytes, "" },
        { ByteWriter().text("12345678", 8).u8('X').bytes, "12345678" }, // no zero within the field
    };
    for (const Case& c : cases) {
        MemoryEntry* entry = new MemoryEntry(c.field);
        EntryReader in(entry);
        std::string out;
        EXPECT_TRUE(in.text(out, 8));
        EXPECT_EQ(out, c.expected);
        entry->release();
    }
}

TEST(EntryReader, a_large_entry_arrives_whole_across_refills)
{
    std::vector<uint8_t> bytes(10000);
    // i * 7 cut to a byte, so a shifted or repeated piece would not match.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    MemoryEntry* entry = new MemoryEntry(bytes);
    EntryReader in(entry);
    std::vector<uint8_t> out(bytes.size());
    EXPECT_TRUE(in.bytes(out.data(), 3));
    // The skipped byte stays 0 in out; it is copied in from bytes before the comparison.
    EXPECT_TRUE(in.skip(1));
    EXPECT_TRUE(in.bytes(out.data() + 4, uint32_t(out.size() - 4)));
    out[3] = bytes[3];
    EXPECT_EQ(out, bytes);
    // All 10000 bytes are used, so one more byte fails.
    EXPECT_FALSE(in.u8(out[0]));
    entry->release();
}

// Reads of random sizes, most of a few bytes, some across one or more
// refills of the reader's piece, and skips, against the entry's own bytes.
TEST(EntryReader, random_reads_and_skips_across_the_refills_give_the_entry_in_order)
{
    // A fixed seed makes every run take the same reads.
    std::mt19937 random(58);
    std::vector<uint8_t> bytes(30011);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    for (int round = 0; round < 20; ++round) {
        MemoryEntry* entry = new MemoryEntry(bytes);
        EntryReader in(entry);
        size_t at = 0;
        while (at < bytes.size()) {
            const uint32_t pick = random() % 10;
            // Picks 0 to 5 account for six tenths of the steps and read 0 to 5 bytes; 6 to 8 read
            // up to 8999 bytes, and 9 reads exactly 4096.
            const uint32_t size = pick < 6 ? pick : pick < 9 ? random() % 9000 : 4096;
            // Worked out before the call, from the bytes left; the reader must agree with it
            // exactly.
            const bool fits = size <= bytes.size() - at;
            // Filled with 0xEE, so bytes that were never written show up as a mismatch.
            std::vector<uint8_t> out(size, 0xEE);
            const bool skipping = random() % 4 == 0;
            const bool ok = skipping ? in.skip(size) : in.bytes(out.data(), size);
            ASSERT_EQ(ok, fits) << "round " << round << " at " << at << " size " << size;
            // A read past the end ends the round; the reader has failed by then.
            if (!fits)
                break;
            if (!skipping) {
                ASSERT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + std::ptrdiff_t(at)))
                    << "round " << round << " at " << at << " size " << size;
            }
            at += size;
        }
        uint8_t last = 0;
        // Whether the round ended exactly at the end or on a failed read, one more byte must fail.
        EXPECT_FALSE(in.u8(last)) << "round " << round;
        EXPECT_TRUE(in.failed()) << "round " << round;
        entry->release();
    }
}

TEST(EntryWriter, texts_are_cut_to_leave_their_zero_and_a_short_write_is_reported)
{
    std::vector<uint8_t> bytes;
    MemoryWriter* writer = new MemoryWriter(&bytes);
    EntryWriter out(writer);
    // 40 characters in a 32-byte field keep 31 of them and a zero at byte 31.
    out.text(std::string(40, 'n'), 32);
    out.u16(0xBEEF);
    out.s32(-2);
    EXPECT_TRUE(out.flush());
    writer->release();
    // 32 for the text, 2 for the u16 and 4 for the s32.
    ASSERT_EQ(bytes.size(), 38u);
    EXPECT_EQ(bytes[30], 'n');
    EXPECT_EQ(bytes[31], 0);
    // 0xBEEF is written low byte first, EF then BE.
    EXPECT_EQ(bytes[32], 0xEF);
    // -2 is written as FE FF FF FF at bytes 34 to 37.
    EXPECT_EQ(bytes[34], 0xFE);
    EXPECT_EQ(bytes[37], 0xFF);

    std::vector<uint8_t> cut;
    // Built with true, this writer takes a short write, so flush returns false and ok stays false
    // afterwards.
    MemoryWriter* shortWriter = new MemoryWriter(&cut, true);
    EntryWriter shortOut(shortWriter);
    shortOut.u32(1);
    EXPECT_FALSE(shortOut.flush());
    EXPECT_FALSE(shortOut.ok());
    shortWriter->release();
}

} // namespace
