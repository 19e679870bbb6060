// The cell flag word: one 32-bit word per cell, computed on demand.
#include "game/map/MapStore.h"
#include "game/map/TerrainConditions.h"

namespace {
// Bits 0x08 and 0x10 of the cell flag byte; while neither is set, the word also carries Unblocked.
constexpr uint32_t BlockingBits = 0x08 | 0x10;
constexpr uint32_t Unblocked = 0x1000;
// Owner bits start at bit 20: owner 4 sets bit 20 and owner 11 sets bit 27.
constexpr uint32_t OwnerBits = 0x0FF00000;
constexpr uint32_t Folded = 0x400;
constexpr uint32_t MineCell = 0x20000;
constexpr uint32_t RoadCell = 0x8000;
} // namespace

uint32_t MapStore::getCellFlagWord(Point<int> cell) const
{
    const uint32_t index = cellIndex(cell);
    const uint32_t byte = cellFlags[index];
    uint32_t word = byte;
    // A cell with neither blocking bit set gets Unblocked added on top of its flag byte.
    if (!(byte & BlockingBits))
        word |= Unblocked;
    // With an owner in the owner map, the owned flag is cleared. Owners 0 to 3 leave no owner bit,
    // and owner 4 and up set bit owner - 4 + 20.
    if (byte & CellFlagOwned) {
        const int owner = getCellOwner(cell);
        if (owner >= 0) {
            word &= ~(CellFlagOwned | OwnerBits);
            if (owner >= 4)
                word |= (1u << (owner - 4)) << 20;
        }
    }
    const uint32_t t = terrain[index];
    // A session-marked cell returns early with only Folded added, without the mine, road or
    // terrain-type bits.
    if (t & TerrainBits::SessionMark)
        return word | Folded;
    // Mine takes precedence, so a cell with both mine and road bits gets only MineCell.
    if (t & TerrainBits::Mine)
        word |= MineCell;
    else if (t & TerrainBits::Road)
        word |= RoadCell;
    // The type field is four bits, so the index is always 0 to 15.
    return word | terrainTypeConditions[terrainType(t)];
}
