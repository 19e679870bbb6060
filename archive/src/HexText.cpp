/*
 * Converts between bytes and hex digits. Parsing accepts either case; formatting writes lower
 * case, two digits per byte, high nibble first.
 */
#include "HexText.h"

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::array<uint8_t, 16>> parseIdentifierHex(std::string_view text)
{
    std::array<uint8_t, 16> identifier{};
    // Exactly 32 digits are required; a pair such as "3F" or "3f" gives the byte 0x3f.
    if (text.size() != 2 * identifier.size())
        return std::nullopt;
    for (std::size_t i = 0; i < identifier.size(); ++i) {
        const int high = hexDigitValue(text[2 * i]);
        const int low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        identifier[i] = uint8_t(high << 4 | low);
    }
    return identifier;
}

std::string formatHexBytes(const uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first, so the byte 0x5c becomes "5c".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}
