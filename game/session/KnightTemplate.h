// A knight's template as the editor keeps it per player: the first 86 bytes
// of a KnightTemplates record, bound to one knight unit and the cell where it
// stood when the template was made.
#pragma once

#include "game/session/TypeNumbers.h"

#include <array>
#include <cstdint>

constexpr size_t KNIGHT_TEMPLATE_DATA = 86;
using KnightTemplateData = std::array<uint8_t, KNIGHT_TEMPLATE_DATA>;

// Positions in the data the editor reads; everything else is carried as is.
constexpr size_t KNIGHT_TEMPLATE_PARTY_ID = 52;
constexpr size_t KNIGHT_TEMPLATE_MIN_TECH_LEVEL = 58;
constexpr size_t KNIGHT_TEMPLATE_MIN_REPUTATION = 72;

struct KnightTemplate {
    KnightTemplateData data{};
    uint32_t objectId = 0; // the owner's player id in bits 28 to 31
    uint8_t cellX = 0;
    uint8_t cellY = 0;
    uint16_t knightType = supertypes::Knights;
};
