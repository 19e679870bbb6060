/*
 * Keeps the game speed, nested pauses and the timer, and turns a game time into a day number and a
 * time of day. Speed and pause changes are refused while the clock is locked (session modes 3 and
 * 4), and each speed change goes to the game clock at once.
 */
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <cmath>

namespace {

constexpr double SecondsPerDay = 900.0;
// Stretches the 900 seconds of a day to 0 to 1000: time 1350 gives day 1, and 450 seconds into it
// gives 500.
const double timeOfDayScale = 1000.0 / 900.0;

} // namespace

bool GameSession::setGameSpeed(double speed)
{
    TraceScope scope("GameSession::setGameSpeed");
    if (isClockLocked())
        return false;
    gameSpeed = speed;
    gameClock->setSpeed(speed);
    return true;
}

bool GameSession::setPause(bool pause)
{
    TraceScope scope("GameSession::setPause");
    if (isClockLocked())
        return paused;
    if (pause) {
        if (pauseCount == 0) {
            paused = true;
            // Only the first of nested pauses stores the speed. After two pauses and one resume
            // the game stays paused; the second resume restores the stored speed.
            savedGameSpeed = gameSpeed;
            setGameSpeed(0.0);
        }
        ++pauseCount;
    } else if (pauseCount > 0 && --pauseCount == 0) {
        paused = false;
        setGameSpeed(savedGameSpeed);
    }
    return paused;
}

bool GameSession::setTimer(int32_t value)
{
    timer = value;
    return true;
}

void GameSession::startLocalGame()
{
    TraceScope scope("GameSession::startLocalGame");
    activePlayerMask = 0xffff;
    sessionMode = 2;
    setGameSpeed(0.0);
}

void GameSession::resetGameClock()
{
    gameClock->setTime(0.0);
    gameClock->setSpeed(0.0);
}

int32_t getGameDay(double time)
{
    return int32_t(time / SecondsPerDay);
}

double getTimeOfDay(double time)
{
    return std::fmod(time, SecondsPerDay) * timeOfDayScale;
}
