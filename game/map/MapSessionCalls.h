// What the map store asks of the game session whose units stand on it: a wall
// piece's orientation, the game time and a projectile's damage. The session
// implements it, so the map knows no session and a test may answer alone.
#pragma once

#include "game/map/ObjectEntry.h"

#include <cstdint>

class MapSessionCalls {
public:
    // The connection mask of a wall piece: bit 0 north, 1 west, 2 east, 3 south.
    virtual uint32_t getWallOri(uint32_t unit) const = 0;
    // The game clock's time in seconds.
    virtual double currentGameTime() const = 0;
    virtual void makeDamage(ObjectId id) = 0;

protected:
    ~MapSessionCalls() = default;
};
