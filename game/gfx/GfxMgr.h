// The graphics groups the map reads: footprints and per-level animation
// tables, addressed by bits 0 to 9 of an object's type id.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class GfxMgr {
public:
    struct GfxGroup {
        uint32_t footprint = 0; // not 0 when the group has a footprint
        uint32_t footprintWidth = 1;
        uint32_t footprintHeight = 1;
        // One array per level of detail; an entry of -1 is a missing animation.
        std::vector<std::vector<int32_t>> animations;

        // Null for a level the group has no array for.
        const std::vector<int32_t>* getAnimations(int32_t level) const
        {
            if (level < 0 || size_t(level) >= animations.size())
                return nullptr;
            return &animations[size_t(level)];
        }
    };

    // Null for an index at or beyond the table: an object without a group.
    GfxGroup* getGroup(uint32_t index) const
    {
        return index < groups.size() ? groups[index].get() : nullptr;
    }
    uint32_t getGroupCount() const { return uint32_t(groups.size()); }

    std::vector<std::unique_ptr<GfxGroup>> groups;
};
