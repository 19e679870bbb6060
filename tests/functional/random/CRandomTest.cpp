/*
 * Checks crtRand and crtSrand against a linear congruential step that outputs bits 16 to 30 of its
 * state, checks that reseeding repeats a sequence, and checks that each thread keeps its own
 * state.
 */
#include "functional/random/CRandom.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
// Replays the step draws times. For seed 1, one draw gives a state of 2745024, and 2745024 >> 16
// is 41.
int expectedAfter(uint32_t seed, int draws)
{
    uint32_t state = seed;
    for (int i = 0; i < draws; ++i)
        state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
}
} // namespace

TEST(CRandom, first_values_follow_the_runtime_formula)
{
    crtSrand(1);
    EXPECT_EQ(crtRand(), 41);
    crtSrand(2);
    EXPECT_EQ(crtRand(), 45);

    for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu}) {
        crtSrand(seed);
        for (int draw = 1; draw <= 5; ++draw)
            EXPECT_EQ(crtRand(), expectedAfter(seed, draw)) << "seed " << seed << " draw " << draw;
    }
}

TEST(CRandom, values_stay_within_range_and_reseeding_repeats_the_sequence)
{
    crtSrand(777);
    int first[100];
    for (int& v : first) {
        v = crtRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CRANDOM_MAX);
    }
    crtSrand(777);
    for (int v : first)
        EXPECT_EQ(crtRand(), v);
}

TEST(CRandom, each_thread_starts_unseeded_at_state_one)
{
    crtSrand(99);
    int fromThread = -1;
    // The seed 99 stays with this thread, so the new thread draws 41, as seed 1 would.
    std::thread([&] { fromThread = crtRand(); }).join();
    EXPECT_EQ(fromThread, 41);
}
