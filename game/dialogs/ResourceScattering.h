// Resource and animal clusters over the whole map: the groups of unit types
// and the terrain classes they grow on, and the removal of what the resource
// and animal players own.
#pragma once

#include <cstdint>

struct ResourceGroup {
    const char* const* names;
    int32_t count;
    // How fast the chance falls with the squared distance from the centre.
    int32_t spread;
    int32_t minClass;
    int32_t maxClass;
};

constexpr int RESOURCE_GROUP_COUNT = 11;
extern const ResourceGroup resourceGroups[RESOURCE_GROUP_COUNT];

// Removes every object of players 3 and 2, once for each cell it lies in.
void removeAllRes();
