#include "functional/fs/ArchiveIdentifier.h"

namespace {

// Kept scrambled so that no identifier lies in the program as plain bytes; the
// last byte is replaced by the kind before unscrambling.
constexpr uint8_t scrambled[16] = {0xE1, 0x9E, 0x96, 0xA6, 0x4B, 0x3C, 0xD2, 0x87,
                                   0x5A, 0x0F, 0x78, 0xC3, 0x2D, 0xB4, 0x69, 0x00};
constexpr uint8_t scrambleKey = 0xA5;

} // namespace

uint8_t* makeArchiveIdentifier(int kind, uint8_t out[16])
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = scrambled[i];
    bytes[15] = uint8_t(unsigned(kind) & 0xFF);
    // XOR with one key maps every byte alike and keeps different kinds apart.
    for (int i = 0; i < 16; ++i)
        out[i] = bytes[i] ^ scrambleKey;
    return out;
}
