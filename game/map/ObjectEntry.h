// A map object as the object managers hold it, and the id that names it: the
// id's top four bits are the owner player and pick the owner's manager.
#pragma once

#include <cstddef>
#include <cstdint>

class GfxMgr;

using ObjectId = uint32_t;

constexpr uint32_t objectOwner(ObjectId id)
{
    return id >> 28;
}

namespace ObjectFlags {
constexpr uint32_t OnMap = 0x40;
constexpr uint32_t WallPiece = 0x400;
constexpr uint32_t Alive = 0x2000;
constexpr uint32_t Destroyed = 0x40000;
}

constexpr uint32_t OBJECT_FLAG_SELECTED = 0x10;
constexpr uint32_t OBJECT_FLAG_OVERLAY = 0x100;
constexpr uint32_t OBJECT_FLAG_RAISED = 0x200;
constexpr uint32_t OBJECT_FLAG_STRUCTURE = 0x800;
constexpr uint32_t OBJECT_FLAG_TOPMOST = 0x1000;
// Made by the game session; scratch objects of the tools lack it and are never selected.
constexpr uint32_t OBJECT_FLAG_CREATED = 0x2000;
constexpr uint32_t OBJECT_FLAG_HIGHLIGHTED = 0x100000;

// Cell-flag bit that makes an object's cells members of the owner map.
constexpr uint32_t CellFlagOwned = 0x80;

struct ObjectEntry {
    uint32_t drawKey;
    uint16_t x;
    uint16_t y;
    uint32_t typeId; // bits 0-9: graphics group index
    uint32_t anim[3];
    double animStart[3];
    uint32_t flags;
    uint32_t recordHandle;
    uint32_t cellFlagBits;
    uint32_t lastWord;

    // The anchor in map pixels: the two halves of drawKey.
    uint16_t pixelX() const { return uint16_t(drawKey); }
    uint16_t pixelY() const { return uint16_t(drawKey >> 16); }
    void setPixels(uint16_t x, uint16_t y) { drawKey = uint32_t(y) << 16 | x; }

    // The group's graphics id: the group index of bits 0-9 in bits 22-31.
    uint32_t groupGraphicsId() const { return (typeId & 0x3FF) << 22; }

    // Centre of the footprint in map coordinates; the group must exist.
    void getCenter(float out[2], const GfxMgr* gfxMgr) const;
};

// Callers copy entries whole and the game session writes them as 64 bytes.
constexpr size_t ObjectEntrySize = 64;
static_assert(sizeof(ObjectEntry) == ObjectEntrySize);
static_assert(offsetof(ObjectEntry, animStart) == 24);
static_assert(offsetof(ObjectEntry, flags) == 48);
