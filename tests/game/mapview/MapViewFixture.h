// Shared pieces of the map drawing tests: program words, graphics groups with
// animation programs and frame pictures in a memory archive, and the log
// captured around a call.
#pragma once

#include "fixtures/GfxGroupEntries.h"
#include "game/mapview/DisplayProperties.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace mapview {

inline uint32_t opFrame(uint32_t f) { return 'F' | f << 8; }
inline uint32_t opSleep(uint32_t n) { return 'S' | n << 8; }
inline uint32_t opHalt() { return 'H'; }
inline uint32_t opSet(uint32_t r, uint32_t v) { return 'A' | r << 8 | v << 16; }
inline uint32_t opCount(uint32_t r, int exit, int loop)
{
    return 'C' | r << 8 | uint32_t(uint8_t(int8_t(exit))) << 16 | uint32_t(uint8_t(int8_t(loop))) << 24;
}
inline uint32_t opEvent(uint32_t selector, uint32_t v) { return 'E' | selector << 8 | v << 16; }
inline uint32_t opSpeed(uint32_t s) { return 'P' | s << 8; }

// A solid picture of the size, every pixel `pixel`.
inline std::vector<uint8_t> solidPicture(uint16_t w, uint16_t h, uint16_t pixel, int16_t ox = 0, int16_t oy = 0)
{
    return pictureEntry(w, h, std::vector<uint16_t>(size_t(w) * h, pixel), ox, oy);
}

// Groups whose animations all use one pool; every level of detail gets the same table.
struct GroupSet : GfxGroupArchive {
    GfxMgr::GfxGroup* addGroup(uint32_t index, const std::string& name, const std::vector<uint32_t>& entries,
                               const std::vector<uint32_t>& pool, uint32_t footprintW = 1, uint32_t footprintH = 1)
    {
        archive.put(ANIM_TAG, name, animationEntry({entries, entries, entries, entries}, pool));
        archive.put(BMAP_TAG, name, bitmapEntry(footprintW, footprintH));
        gfx.addGroupFromCache(name.c_str(), index);
        return gfx.getGroup(index << GFX_GROUP_SHIFT);
    }
    // The picture of frame `frame` of the group (names count frames from 1).
    void addFrame(const std::string& group, uint32_t frame, std::vector<uint8_t> picture)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "%s%04x", group.c_str(), (frame - 1) & 0xFFFF);
        archive.put(IMAG_TAG, name, std::move(picture));
    }
};

// The log lines of `tag` (" .painter: " and the like) written while body runs.
template <typename F> std::string logLinesOf(const std::string& tag, F&& body)
{
    testing::internal::CaptureStderr();
    body();
    std::istringstream all(testing::internal::GetCapturedStderr());
    std::string lines, line;
    while (std::getline(all, line))
        if (line.find(tag) != std::string::npos)
            lines += line + "\n";
    return lines;
}

// Drops every display record, so that tests start from an empty cache.
struct CleanPropertyCache {
    CleanPropertyCache() { erasePropertyCache(); }
    ~CleanPropertyCache() { erasePropertyCache(); }
};

} // namespace mapview
