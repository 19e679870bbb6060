#include "functional/fs/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

namespace {

const std::array<uint8_t, 6> bytes = {0x01, 0x02, 0x83, 0xF4, 0xFF, 0x7E};

TEST(LittleEndianTest, ReadsTheLowByteFirstAtEveryOffset)
{
    EXPECT_EQ(readLE16(bytes, 0), 0x0201u);
    EXPECT_EQ(readLE16(bytes, 4), 0x7EFFu);
    EXPECT_EQ(readLE32(bytes, 0), 0xF4830201u);
    // The top byte lands in the top bits, whatever its sign as a char.
    EXPECT_EQ(readLE32(bytes, 2), 0x7EFFF483u);
    EXPECT_EQ(readLE16(byteSpan(std::string("\xFF\x80", 2)), 0), 0x80FFu);
}

TEST(LittleEndianTest, AFieldOutsideTheSpanThrowsInsteadOfReadingOn)
{
    struct Case {
        size_t offset;
        int width;
    };
    // Past the end by one byte, wholly past it, and an offset so large that
    // offset + width wraps around.
    for (const Case& c : {Case{5, 2}, Case{3, 4}, Case{6, 2}, Case{7, 4}, Case{SIZE_MAX - 1, 2}, Case{SIZE_MAX, 4}}) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.width));
        if (c.width == 2)
            EXPECT_THROW(readLE16(bytes, c.offset), std::out_of_range);
        else
            EXPECT_THROW(readLE32(bytes, c.offset), std::out_of_range);
    }
    EXPECT_THROW(readLE16({}, 0), std::out_of_range);
    try {
        readLE32(bytes, 3);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "little-endian field of 4 bytes at offset 3 lies outside a span of 6 bytes");
    }
}

} // namespace
