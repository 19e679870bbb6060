// The process-wide day-light state shared by every painter: the colour that
// lights terrain and objects over a game day, the pulse colour of selected
// objects and the night flag, computed at most once per displayed frame.
#pragma once

#include <cstdint>

struct DayLightState {
    uint32_t colour = 0xFFFFFFFF;
    uint32_t pulseColour = 0xFFFFFFFF;
    bool night = false;
    double pulsePhase = 0.0;
    int32_t frame = -1;  // the display frame it was last computed for
};

extern DayLightState dayLight;
extern const uint32_t dayLightPalette[22];

// Blends two ARGB colours per channel, truncating; alpha becomes 0xFF.
uint32_t blendColours(uint32_t from, uint32_t to, double f);
void updateDaylight(double gameTime);
