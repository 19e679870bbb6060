/*
 * Converts Western Windows code page text to UTF-8: bytes below 0x80 and from 0xA0 up keep their
 * value as code points, and 0x80..0x9F go through the table.
 */
#include "platform/CodePage.h"

#include <cstdint>

namespace platform {

namespace {

// 0x80..0x9F; the rest of the page equals Latin-1.
constexpr uint16_t highControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

} // namespace

void cp1252ToUtf8(const char* in, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    size_t used = 0;
    // A null input reads as an empty text.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(in ? in : ""); *p; ++p) {
        uint32_t c = *p >= 0x80 && *p < 0xA0 ? highControls[*p - 0x80] : *p;
        char bytes[3];
        size_t n;
        // Every table value is below 0x10000, so three bytes always suffice.
        if (c < 0x80) {
            bytes[0] = char(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = char(0xC0 | c >> 6);
            bytes[1] = char(0x80 | (c & 0x3F));
            n = 2;
        } else {
            bytes[0] = char(0xE0 | c >> 12);
            bytes[1] = char(0x80 | (c >> 6 & 0x3F));
            bytes[2] = char(0x80 | (c & 0x3F));
            n = 3;
        }
        // The ">=" keeps one byte for the terminator. The first character that does not fit stops
        // the conversion, so nothing after it is written either. Example: outSize 4 and "a"
        // followed by 0xE9 fill three bytes plus the terminator.
        if (used + n >= outSize)
            break;
        for (size_t i = 0; i < n; ++i)
            out[used++] = bytes[i];
    }
    out[used] = '\0';
}

} // namespace platform
