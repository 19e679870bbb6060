// The two entries a map file owns besides the game entries: the 112-byte
// header "head" that lists a save, and the 120 x 90 thumbnail "shot".
#pragma once

#include "game/core/SharedConstants.h"

#include <cstdint>
#include <string>

class EntryReader;
class EntryWriter;

struct MapHeader {
    static constexpr uint32_t Size = 112;
    static constexpr uint32_t CurrentVersion = 0x2005;
    static constexpr uint32_t PlayerNameSize = 32;
    static constexpr uint32_t MapNameSize = 64;

    uint32_t version = 0;
    std::string playerName; // at most PlayerNameSize - 1 characters are written
    std::string mapName;    // at most MapNameSize - 1 characters are written
    uint32_t partyValue = 0;
    uint32_t tribeValue = 0;
    uint32_t saveTime = 0;
};

void writeMapHeader(EntryWriter& out, const MapHeader& header);
// False when the entry holds fewer than 112 bytes.
bool readMapHeader(EntryReader& in, MapHeader& header);

constexpr uint32_t ThumbnailBytes = thumbnailWidth * thumbnailHeight * 4;

// The thumbnail of the current map, rows top first, each pixel 0xAARRGGBB
// stored little-endian; zero at start, never freed.
extern uint32_t thumbnailBuffer[thumbnailWidth * thumbnailHeight];

// A thumbnail pixel as ARGB4444 with full alpha: the top four bits of red,
// green and blue.
constexpr uint16_t thumbnailPixelToArgb4444(uint32_t p)
{
    return uint16_t(0xF000 | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
}
