/*
 * Computes the shared day-light state from the game time. The time of day picks two neighbouring
 * palette entries and blends them into the light colour. A phase that steps by 0.1 on each call
 * swings a pulse colour back and forth, and the pulse is then scaled by the light colour.
 */
#include "game/mapview/DayLight.h"

#include "game/session/GameSession.h"

#include <utility>

DayLightState dayLight;

const uint32_t dayLightPalette[22] = {
    0xFF5F6E9C, 0xFF808CB0, 0xFFA0A9C4, 0xFFC7CDDC, 0xFFE0E3EC, 0xFFFFD0D0, 0xFFFFE0E0, 0xFFFFFFFF,
    0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFEFFF5, 0xFFFEFFF5, 0xFFFEFFF5, 0xFFFEFFF5,
    0xFFFEFFE0, 0xFFE0E0D0, 0xFFD0D0C0, 0xFFD090A0, 0xFFC07080, 0xFF000000,
};

uint32_t blendColours(uint32_t from, uint32_t to, double f)
{
    uint32_t out = 0xFF000000;
    for (uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu}) {
        // Each channel is blended in place inside its mask, so no shifting is needed.
        const double value = double(from & mask) * (1 - f) + double(to & mask) * f;
        out |= uint32_t(value) & mask;
    }
    return out;
}

void updateDaylight(double gameTime)
{
    const double t = getTimeOfDay(gameTime);
    uint32_t from, to;
    double f;
    bool night;
    // Below 10 and above 990 the blend runs into and out of entry 21. In between, each 50 units
    // spans one pair of entries; for example, t = 125 blends entries 2 and 3 at f = 0.5.
    if (t < 10) {
        from = 21, to = 0, f = t * 0.1, night = true;
    } else if (t > 990) {
        from = 20, to = 21, f = (t - 990) * 0.1, night = true;
    } else {
        from = uint32_t(t * 0.02);
        to = from + 1;
        f = t * 0.02 - from;
        night = false;
    }
    dayLight.colour = blendColours(dayLightPalette[from], dayLightPalette[to], f);
    double w = dayLight.pulsePhase;
    uint32_t a = 0xFFFFFFFF, b = 0xFF8080FF;
    // In the phase's first half the blend runs from a to b, and in the second half it runs back.
    // The phase wraps to 0 once it passes 2.
    if (dayLight.pulsePhase > 1.0) {
        w = dayLight.pulsePhase - 1.0;
        std::swap(a, b);
    }
    const uint32_t blend = blendColours(a, b, w);
    dayLight.pulsePhase += 0.1;
    if (dayLight.pulsePhase > 2.0)
        dayLight.pulsePhase = 0.0;
    uint32_t pulse = 0xFF000000;
    for (uint32_t shift : {16u, 8u, 0u})
        pulse |= ((((blend >> shift) & 0xFF) * ((dayLight.colour >> shift) & 0xFF)) >> 8) << shift;
    dayLight.pulseColour = pulse;
    dayLight.night = night;
}
