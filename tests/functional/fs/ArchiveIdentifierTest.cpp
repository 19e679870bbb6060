/*
 * Checks makeArchiveIdentifier, which fills a caller's 16-byte buffer from an integer kind and
 * returns that buffer. The tests show that the result ignores the buffer's earlier contents,
 * depends only on the kind's low 8 bits and gives 256 distinct values.
 */
#include "functional/fs/ArchiveIdentifier.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

// The buffer starts as garbage: every byte must come from the kind alone.
std::array<uint8_t, 16> identifier(int kind, uint8_t garbage = 0)
{
    std::array<uint8_t, 16> out;
    out.fill(garbage);
    EXPECT_EQ(makeArchiveIdentifier(kind, out.data()), out.data());
    return out;
}

} // namespace

TEST(ArchiveIdentifier, each_kind_has_its_own_stable_identifier_differing_in_the_last_byte)
{
    const int map = 666;
    const int mission = 667;
    for (uint8_t garbage : {0x5A, 0xFF})
        EXPECT_EQ(identifier(map, garbage), identifier(map)) << int(garbage);
    auto a = identifier(map);
    auto b = identifier(mission);
    // Neighbouring kinds share the first 15 bytes; only byte 15 tells them apart.
    EXPECT_NE(a[15], b[15]);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(a[size_t(i)], b[size_t(i)]) << i;

    std::set<std::array<uint8_t, 16>> all;
    for (int kind = 0; kind < 256; ++kind)
        all.insert(identifier(kind));
    EXPECT_EQ(all.size(), 256u);
}

TEST(ArchiveIdentifier, only_the_low_8_bits_of_the_kind_count)
{
    EXPECT_EQ(identifier(666), identifier(666 + 256));
    // 666 is 0x29A, so its low byte is 0x9A; -1 likewise truncates to 255.
    EXPECT_EQ(identifier(0x9A), identifier(666));
    EXPECT_EQ(identifier(-1), identifier(255));
}

TEST(ArchiveIdentifier, no_identifier_is_all_zero_or_holds_the_kind_in_plain)
{
    auto mission = identifier(667);
    EXPECT_NE(mission, (std::array<uint8_t, 16>{}));
    EXPECT_NE(mission[15], uint8_t(667 & 0xFF));
}
