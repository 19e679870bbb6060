// The one game session. Only the parts the map store calls exist so far: the
// game clock and the damage hook of timed-out objects.
#pragma once

#include <cstdint>

class GameSession {
public:
    // Game time in seconds.
    double getTime() const { return gameTime; }
    void setTime(double seconds) { gameTime = seconds; }

    // Nothing is damaged in the editor; the hook keeps the time-out order.
    void makeDamage(uint32_t /*objectId*/) {}

private:
    double gameTime = 0.0;
};
