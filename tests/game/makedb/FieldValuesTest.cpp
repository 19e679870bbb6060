/*
 * Tests parseNumber for integers, parseDecimalFloat for reals, and convertFieldValue.
 * convertFieldValue writes one text value into a record buffer at a FIELD_DESC's offset, in the
 * form its type code selects. Every case starts from a known byte pattern, so any byte written
 * outside the field shows up in the comparison.
 */
#include "game/makedb/FieldValues.h"

#include "game/db/DataBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(FieldValues, parse_number_reads_decimal_hex_and_saturates)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Hex needs a lowercase 0x: 0X10 reads 0 and 0x0x10 reads 16. Both decimal and hex saturate,
    // so 0xFFFFFFFF and 4294967295 give INT32_MAX and -4294967295 gives INT32_MIN, while 0x-1
    // gives -1. Trailing junk stops the read, so 12abc is 12.
    const Case cases[] = {
        {"42", 42},           {"  -17", -17},           {"+8", 8},
        {"12abc", 12},        {"", 0},                  {"abc", 0},
        {"0x1FF", 0x1FF},     {"0xff", 255},            {"0x0x10", 16},
        {"0X10", 0},          {"0x", 0},                {"0xFFFFFFFF", 0x7FFFFFFF},
        {"4294967295", 0x7FFFFFFF}, {"-4294967295", INT32_MIN}, {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"0x-1", -1},        {"99999999999999999999999", INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.expected) << "'" << c.text << "'";
}

TEST(FieldValues, decimal_float_reads_fraction_and_exponent_only)
{
    EXPECT_DOUBLE_EQ(parseDecimalFloat(" 2.5"), 2.5);
    EXPECT_DOUBLE_EQ(parseDecimalFloat("-1e3x"), -1000.0);
    EXPECT_DOUBLE_EQ(parseDecimalFloat(".25"), 0.25);
    EXPECT_DOUBLE_EQ(parseDecimalFloat("+7"), 7.0);
    // Words such as inf and nan read as 0; only digits, a point, a sign and an exponent count.
    EXPECT_DOUBLE_EQ(parseDecimalFloat("inf"), 0.0);
    EXPECT_DOUBLE_EQ(parseDecimalFloat("nan"), 0.0);
    EXPECT_DOUBLE_EQ(parseDecimalFloat("price"), 0.0);
    EXPECT_DOUBLE_EQ(parseDecimalFloat(""), 0.0);
}

// Builds a field named F from a byte offset, a type code and a size whose meaning depends on that
// code.
FIELD_DESC desc(uint32_t offset, uint32_t type, uint32_t size)
{
    FIELD_DESC f{};
    std::strcpy(f.name, "F");
    f.offset = offset;
    f.type = type;
    f.size = size;
    return f;
}

TEST(FieldValues, each_type_converts_as_its_code_says)
{
    struct Case {
        const char* what;
        FIELD_DESC field;
        std::vector<uint8_t> before;
        const char* value;
        std::vector<uint8_t> after;
    };
    const std::vector<uint8_t> letters = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    const std::vector<uint8_t> zeros(8, 0);
    // Type codes as these cases expect them. 0 and 11 copy bytes over the old ones with no
    // terminator, and 5 keeps size minus one bytes and pads with NUL. 2, 3 and 4 store the low 8,
    // 16 or 32 bits little-endian, so 256 becomes 0. 7, 8 and 9 address a byte, a 16-bit word or a
    // 32-bit word at bit size minus one. There, 3 at bit 0 sets bits 0 and 1, and 0 at bit 2 turns
    // 0xFF into 0xFB. 1, 6, 13 and fields ending past the record write nothing.
    const Case cases[] = {
        {"chars keep the default's tail", desc(0, 0, 8), letters, "xy", {'x', 'y', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"chars are cut to the field", desc(0, 0, 8), letters, "0123456789", {'0', '1', '2', '3', '4', '5', '6', '7'}},
        {"text keeps its last byte", desc(0, 5, 4), letters, "abcdef", {'a', 'b', 'c', 'D', 'E', 'F', 'G', 'H'}},
        {"short text is padded with NUL", desc(0, 5, 4), letters, "a", {'a', 0, 0, 'D', 'E', 'F', 'G', 'H'}},
        {"8-bit 256 wraps to 0", desc(1, 2, 1), letters, "256", {'A', 0, 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"8-bit -1", desc(0, 2, 1), zeros, "-1", {255, 0, 0, 0, 0, 0, 0, 0}},
        {"8-bit hex", desc(0, 2, 1), zeros, "0x1FF", {255, 0, 0, 0, 0, 0, 0, 0}},
        {"16-bit", desc(2, 3, 2), zeros, "0x1234", {0, 0, 0x34, 0x12, 0, 0, 0, 0}},
        {"32-bit saturates", desc(0, 4, 4), zeros, "4294967295", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
        {"32-bit -1", desc(0, 4, 4), zeros, "-1", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"32-bit 0X10 is 0", desc(0, 4, 4), letters, "0X10", {0, 0, 0, 0, 'E', 'F', 'G', 'H'}},
        {"32-bit empty is 0", desc(0, 4, 4), letters, "", {0, 0, 0, 0, 'E', 'F', 'G', 'H'}},
        {"bit 0 given 3 sets bits 0 and 1", desc(0, 7, 1), zeros, "3", {3, 0, 0, 0, 0, 0, 0, 0}},
        {"bit 2 given 0 clears only bit 2", desc(0, 7, 3), {0xFF, 0, 0, 0, 0, 0, 0, 0}, "0",
         {0xFB, 0, 0, 0, 0, 0, 0, 0}},
        {"bit 15 of a 16-bit word", desc(0, 8, 16), zeros, "1", {0, 0x80, 0, 0, 0, 0, 0, 0}},
        {"bit 31 of a 32-bit word", desc(4, 9, 32), zeros, "1", {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"unfilled type 1", desc(0, 1, 4), letters, "7", letters},
        {"unfilled type 6", desc(0, 6, 4), letters, "7", letters},
        {"unknown type 13", desc(0, 13, 4), letters, "7", letters},
        {"8-byte chars", desc(0, 11, 8), letters, "xyz", {'x', 'y', 'z', 'D', 'E', 'F', 'G', 'H'}},
        {"field past the record is left alone", desc(6, 4, 4), letters, "1", letters},
    };
    for (const Case& c : cases) {
        // Each case converts into its own copy of the starting bytes.
        std::vector<uint8_t> record = c.before;
        convertFieldValue(record.data(), static_cast<uint32_t>(record.size()), c.field, c.value);
        EXPECT_EQ(record, c.after) << c.what;
    }
}

TEST(FieldValues, floating_point_fields_hold_the_decimal_value)
{
    uint8_t record[12] = {};
    // Type 10 stores a double and type 12 a float, side by side in one record.
    convertFieldValue(record, sizeof record, desc(0, 10, 8), "-2.5e2");
    convertFieldValue(record, sizeof record, desc(8, 12, 4), "0.5");
    double d;
    float f;
    std::memcpy(&d, record, sizeof d);
    std::memcpy(&f, record + 8, sizeof f);
    EXPECT_DOUBLE_EQ(d, -250.0);
    EXPECT_FLOAT_EQ(f, 0.5f);
}

TEST(FieldValues, out_of_range_floats_read_as_the_c_library_reads_them)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double asDouble;
        float asFloat;
        bool logged;
    } cases[] = {
        {"1e400", inf, std::numeric_limits<float>::infinity(), false},
        {"-1e400", -inf, -std::numeric_limits<float>::infinity(), false},
        {"1e-400", 0.0, 0.0f, false},
        {"1e39", 1e39, std::numeric_limits<float>::infinity(), true},
        {"-3.5e38", -3.5e38, -std::numeric_limits<float>::infinity(), true},
        {"3.4e38", 3.4e38, 3.4e38f, false},
        {"1e-50", 1e-50, 0.0f, false},
    };
    // The double field takes the C library's result without a report: infinity for 1e400 and 0 for
    // 1e-400. A value that fits a double but not a float becomes a signed float infinity and
    // reports the field's name. A value that underflows a float becomes 0 silently.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t record[12] = {};
        FIELD_DESC floatField = desc(8, 12, 4);
        // The float field gets its own name so its report can be told apart, and only its
        // conversion is captured.
        std::strcpy(floatField.name, "Weight");
        convertFieldValue(record, sizeof record, desc(0, 10, 8), c.text);
        ::testing::internal::CaptureStderr();
        convertFieldValue(record, sizeof record, floatField, c.text);
        const std::string log = ::testing::internal::GetCapturedStderr();
        double d;
        float f;
        std::memcpy(&d, record, sizeof d);
        std::memcpy(&f, record + 8, sizeof f);
        EXPECT_EQ(d, c.asDouble);
        EXPECT_EQ(f, c.asFloat);
        EXPECT_EQ(log.find("Weight") != std::string::npos, c.logged) << log;
    }
}

} // namespace
