// The game clock over a fake tick source: speed changes without jumps, the
// counted pause, the locked modes, and the day arithmetic.
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tick source that the tests advance by hand through `now`. It starts at 1000, not 0, so a passing
// test shows that game time is counted from the setTime call and not from the raw tick value.
class FakeTicks : public FwTimeProvider {
public:
    double getTime() override { return now; }
    double now = 1000.0;
};

struct Clock : ::testing::Test {
    void SetUp() override
    {
        // The clock must point at the fake source before setTime, so that the game time of 0 is
        // tied to the tick value the tests then advance.
        session->gameClock->source = &ticks;
        session->gameClock->setTime(0.0);
    }
    double time() { return session->gameClock->getTime(); }

    FakeTicks ticks;
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
};

// At speed 1, ten ticks give a game time of 10. Switching to speed 2 keeps that 10 with no jump.
// Five more ticks then add 5 × 2 = 10, giving 20.
TEST_F(Clock, a_speed_change_goes_on_from_the_present_game_time)
{
    ASSERT_TRUE(session->setGameSpeed(1.0));
    ticks.now += 10.0;
    ASSERT_DOUBLE_EQ(time(), 10.0);
    ASSERT_TRUE(session->setGameSpeed(2.0));
    EXPECT_DOUBLE_EQ(time(), 10.0);
    ticks.now += 5.0;
    EXPECT_DOUBLE_EQ(time(), 20.0);
    EXPECT_DOUBLE_EQ(session->gameSpeed, 2.0);
}

// Trace: at speed 3 the first pause freezes the clock at 0, and the second raises the count to 2.
// The speeds set while paused (7, then 0) are overwritten. The first resume leaves one request, so
// the clock stays frozen. The last resume returns false and restores 3, so one tick later the time
// is 3. The return value reads as whether a pause is still in effect after the call.
TEST_F(Clock, pauses_are_counted_and_the_last_resume_restores_the_speed_of_the_first_pause)
{
    session->setGameSpeed(3.0);
    EXPECT_TRUE(session->setPause(true));
    ticks.now += 4.0;
    EXPECT_TRUE(session->setPause(true));
    session->setGameSpeed(7.0); // lost at the last resume
    session->setGameSpeed(0.0);
    EXPECT_TRUE(session->setPause(false)) << "one request is still pending";
    ticks.now += 4.0;
    EXPECT_DOUBLE_EQ(time(), 0.0) << "frozen at the first request";
    EXPECT_EQ(session->pauseCount, 1);
    EXPECT_FALSE(session->setPause(false));
    EXPECT_DOUBLE_EQ(session->gameSpeed, 3.0);
    ticks.now += 1.0;
    EXPECT_DOUBLE_EQ(time(), 3.0);
}

// A resume with no pause pending returns false and leaves the count at 0, the flag clear and the
// speed unchanged.
TEST_F(Clock, a_resume_without_a_pause_changes_nothing)
{
    session->setGameSpeed(1.5);
    EXPECT_FALSE(session->setPause(false));
    EXPECT_EQ(session->pauseCount, 0);
    EXPECT_FALSE(session->paused);
    EXPECT_DOUBLE_EQ(session->gameSpeed, 1.5);
}

// In modes 3 and 4 both setters return false and leave the state as it was. The speed stays at the
// 0 of a fresh session, so ten ticks move the clock nowhere. Mode 2 then accepts the same speed.
TEST_F(Clock, modes_three_and_four_lock_speed_and_pause)
{
    for (int mode : {3, 4}) {
        SCOPED_TRACE(mode);
        session->sessionMode = mode;
        EXPECT_FALSE(session->setPause(true));
        EXPECT_EQ(session->pauseCount, 0);
        EXPECT_FALSE(session->setGameSpeed(5.0));
        EXPECT_DOUBLE_EQ(session->gameSpeed, 0.0);
        ticks.now += 10.0;
        EXPECT_DOUBLE_EQ(time(), 0.0);
    }
    session->sessionMode = 2;
    EXPECT_TRUE(session->setGameSpeed(5.0));
}

// startLocalGame overrides the earlier mask 0x10 and speed 4. It also leaves setTimer usable.
TEST_F(Clock, the_local_game_makes_every_player_active_at_speed_zero)
{
    session->activePlayerMask = 0x10;
    session->setGameSpeed(4.0);
    session->startLocalGame();
    EXPECT_EQ(session->activePlayerMask, 0xffffu);
    EXPECT_EQ(session->sessionMode, 2);
    EXPECT_DOUBLE_EQ(session->gameSpeed, 0.0);
    EXPECT_TRUE(session->setTimer(42));
    EXPECT_EQ(session->timer, 42);
}

// The day is the whole number of 900-second spans. The time of day is the remainder scaled by
// 1000/900. Worked values: 450 → 500; 899.9 → 999.89; 1800.5 → day 2 and 0.5 × 1000/900 ≈ 0.556.
TEST(GameDay, days_are_900_seconds_and_the_time_of_day_runs_to_1000)
{
    struct Case {
        double time;
        int32_t day;
        double timeOfDay;
    };
    const Case cases[] = {{0.0, 0, 0.0},     {450.0, 0, 500.0}, {899.9, 0, 999.888888},
                          {900.0, 1, 0.0},   {1800.5, 2, 0.5555555}, {500.0, 0, 555.555555}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(getGameDay(c.time), c.day);
        EXPECT_NEAR(getTimeOfDay(c.time), c.timeOfDay, 1e-5);
    }
}

} // namespace
