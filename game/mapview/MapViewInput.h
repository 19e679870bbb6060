// The tick count and key states the map view and its states read, through
// one replaceable source so that tests drive time and keys themselves.
#pragma once

#include <cstdint>

struct MapViewInput {
    uint32_t (*ticks)() = nullptr;           // milliseconds; the platform's tick count when null
    bool (*keyDown)(int32_t code) = nullptr;  // the game's key table when null
};

extern MapViewInput mapViewInput;

uint32_t mapViewTicks();
bool mapViewKeyDown(int32_t code);

// The signed milliseconds from now until `end`, wrapping as 32-bit ticks do.
inline int32_t ticksUntil(uint32_t end, uint32_t now) { return int32_t(end - now); }
