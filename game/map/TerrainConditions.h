// Ground condition bits of each terrain type, filled when the terrain
// information is loaded; placement rules and the coast pass compare against it.
#pragma once

#include <cstdint>

namespace TerrainCondition {
constexpr uint32_t Water = 0x100;
constexpr uint32_t Land = 0x200;
constexpr uint32_t Undefined = 0xFFFFFFFF;
}

extern uint32_t terrainTypeConditions[16];
