// The one game session: the game clock, the damage hook of timed-out objects,
// and the wall orientation of a unit with the database binding it reads.
#pragma once

#include "game/db/DataBase.h"

#include <cstdint>

class GameSession {
public:
    // Game time in seconds.
    double getTime() const { return gameTime; }
    void setTime(double seconds) { gameTime = seconds; }

    // Nothing is damaged in the editor; the hook keeps the time-out order.
    void makeDamage(uint32_t /*objectId*/) {}

    // The database the session reads; binds the relations the queries below use.
    void setDatabase(DataBase* db);
    DataBase* getDatabase() const { return database; }

    // True when one of the unit's living states carries the status (8: building site).
    bool isUnitOnLivingStatus(RecordHandle unit, int32_t status);
    // The connection mask of a wall piece: bit 0 north, 1 west, 2 east, 3 south;
    // read from the tenth character of its properties' name, 0 for a building site.
    uint32_t getWallOri(RecordHandle unit);

private:
    double gameTime = 0.0;
    DataBase* database = nullptr;
    uint32_t property2Unit = 0;
    uint32_t unit2LivingStatus = 0;
    uint32_t livingStatus2Unit = 0;
};
