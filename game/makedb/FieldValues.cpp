/*
 * Turns the text cells of table files into record bytes. convertFieldValue picks a storage rule by
 * the field's type code: integer and bit types go through parseNumber, the 8-byte and 4-byte
 * floats through parseDecimalFloat (the 4-byte ones narrowed by toFloatField), and text types are
 * copied. Both integer parsers share parseInBase, and every store goes through memcpy, so a field
 * at any offset can be written.
 */
#include "game/makedb/FieldValues.h"

#include "functional/framework/Log.h"
#include "game/db/DataBase.h"
#include "platform/HexText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads like strtol into a 32-bit long: white space, sign, an optional 0x
// prefix for base 16, then digits; saturates instead of wrapping.
int32_t parseInBase(std::string_view text, int base)
{
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A 0x prefix is only taken when a hex digit follows, so "0x" alone or "0xg" reads as the
    // single digit 0.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && platform::hexDigitValue(text[i + 2]) >= 0)
        i += 2;
    // Clamping after each digit keeps value inside int64 however long the digit run is; the
    // negative limit is one larger, so "-2147483649" gives -2147483648 while "2147483648" gives
    // 2147483647.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = platform::hexDigitValue(text[i]);
        if (digit < 0 || digit >= base)
            break;
        value = value * base + digit;
        if (value > limit)
            value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

template <typename T>
void storeValue(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

template <typename T>
T loadValue(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

int32_t parseNumber(std::string_view text)
{
    // Only a lowercase x at the very start selects base 16: "0X10" and " 0x10" take the decimal
    // path and read as 0.
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x')
        return parseInBase(text.substr(2), 16);
    return parseInBase(text, 10);
}

int32_t parseDecimalInt(std::string_view text)
{
    return parseInBase(text, 10);
}

double parseDecimalFloat(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only decimal forms: no "inf", "nan" or hexadecimal floats from data files.
    bool startsWithDigit = i < text.size() && text[i] >= '0' && text[i] <= '9';
    bool startsWithPoint = i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (!startsWithDigit && !startsWithPoint)
        return 0.0;
    double value = 0.0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // The C library's answer for the same digits: infinity when too large,
        // the nearest tiny value or 0 when too small.
        std::string digits(text.data() + i, result.ptr);
        value = std::strtod(digits.c_str(), nullptr);
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

float toFloatField(double value, const FIELD_DESC& field)
{
    // Converting a finite double beyond the float range is undefined; the
    // field gets the infinity of its sign instead.
    if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max())) {
        logPrintf("3000 .makedb: The value of field %.16s is beyond the range of a float; it is stored as infinity.\n",
                  field.name);
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

uint32_t fieldWidth(const FIELD_DESC& field)
{
    switch (field.type) {
    case 0:
    case 5:
        return field.size;
    case 2:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 12:
        return 4;
    case 10:
    case 11:
        return 8;
    default:
        return 0;
    }
}

void convertFieldValue(uint8_t* record, uint32_t recordSize, const FIELD_DESC& field, std::string_view value)
{
    const uint64_t width = fieldWidth(field);
    // The bounds test runs in 64 bits so offset plus width cannot wrap; with recordSize 20, a
    // 4-byte field at offset 18 is left alone.
    if (width == 0 || uint64_t{field.offset} + width > recordSize)
        return;
    uint8_t* at = record + field.offset;
    switch (field.type) {
    case 0:
        // Fixed-width text is copied without padding: a shorter value leaves the record's later
        // bytes as they were, and a longer one is cut at field.size.
        std::memcpy(at, value.data(), std::min<size_t>(value.size(), field.size));
        break;
    case 5: {
        // The last byte of the field is never written; shorter texts are zero-filled up to it, so
        // with size 8 "abc" gives three characters and four zero bytes.
        size_t room = field.size - 1;
        size_t n = std::min(value.size(), room);
        std::memcpy(at, value.data(), n);
        std::memset(at + n, 0, room - n);
        break;
    }
    case 2:
        // Integers keep only their low bytes: "300" stored in a one-byte field becomes 44, and
        // "-1" becomes 255.
        storeValue<uint8_t>(at, static_cast<uint8_t>(parseNumber(value)));
        break;
    case 3:
        storeValue<uint16_t>(at, static_cast<uint16_t>(parseNumber(value)));
        break;
    case 4:
        storeValue<uint32_t>(at, static_cast<uint32_t>(parseNumber(value)));
        break;
    case 7:
    case 8:
    case 9: {
        // For the bit types, field.size holds the bit number plus one; e.g. size 3 on a type-8
        // field clears bit 2 of the 16-bit word, then ORs in the parsed value shifted left by 2,
        // so "1" sets that bit and "0" clears it.
        const uint32_t bit = field.size - 1;
        if (bit >= width * 8)
            return;
        const uint32_t shifted = static_cast<uint32_t>(parseNumber(value)) << bit;
        if (field.type == 7)
            storeValue<uint8_t>(at, static_cast<uint8_t>((loadValue<uint8_t>(at) & ~(1u << bit)) | shifted));
        else if (field.type == 8)
            storeValue<uint16_t>(at, static_cast<uint16_t>((loadValue<uint16_t>(at) & ~(1u << bit)) | shifted));
        else
            storeValue<uint32_t>(at, (loadValue<uint32_t>(at) & ~(1u << bit)) | shifted);
        break;
    }
    case 10:
        storeValue<double>(at, parseDecimalFloat(value));
        break;
    case 11:
        // Type 11 takes up to eight raw characters, unconverted and unpadded.
        std::memcpy(at, value.data(), std::min<size_t>(value.size(), 8));
        break;
    case 12:
        storeValue<float>(at, toFloatField(parseDecimalFloat(value), field));
        break;
    default:
        break;
    }
}
