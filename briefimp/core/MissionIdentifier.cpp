#include "briefimp/core/MissionIdentifier.h"

namespace {

// Kept scrambled, byte i XOR (0x5C + 13 i), so that the plain identifier
// appears nowhere in the program file.
constexpr uint8_t scrambled[16] = {0x18, 0x52, 0x45, 0x80, 0x7E, 0x04, 0xDD, 0x95,
                                   0x3B, 0x7B, 0x03, 0x8D, 0x70, 0x14, 0xDE, 0x21};

} // namespace

void makeMissionIdentifier(uint8_t out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(scrambled[i] ^ uint8_t(0x5C + 13 * i));
}
