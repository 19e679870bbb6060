/*
 * Checks computeScore on a table of cases, each a gtest parameter named by its label. The cases
 * show how the result is built: each counter is multiplied by a weight, with pairs 0/1, 2/3 and
 * 4/5 crossed. Each product is cut to an integer. A total below zero gives 0, a not-a-number
 * weight adds nothing, and an overflow stops at the int32 maximum.
 */
#include "game/session/ComputeScore.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct ScoreCase {
    const char* label;
    float weights[8];
    uint16_t counters[8];
    int32_t expected;
};

class ComputeScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ComputeScoreTest, weighs_each_counter_and_cuts_each_step)
{
    const ScoreCase& c = GetParam();
    EXPECT_EQ(computeScore(c.weights, c.counters), c.expected);
}

// Large enough that 65535 times it exceeds the float range, so the product becomes infinity.
constexpr float huge = 3.0e38f;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The each_step_cut case shows the cutting: two products of 0.6 give 0, where summing them first
// would give 1.2 and then 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeScoreTest,
    ::testing::Values(
        ScoreCase{"all_zero", {1, 2, 3, 4, 5, 6, 7, 8}, {}, 0},
        ScoreCase{"negative_weights", {-1, -1, -1, -1, -1, -1, -1, -1}, {5, 5, 5, 5, 5, 5, 5, 5}, 0},
        ScoreCase{"each_step_cut", {0.6f, 0.6f}, {1, 1}, 0},
        // c0*w1 + c1*w0 + c2*w3 + c3*w2 + c4*w5 + c5*w4 + c6*w6 + c7*w7
        ScoreCase{"crosswise_pairs", {1, 10, 100, 1000, 10000, 100000, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8},
                  10 + 2 + 3000 + 400 + 500000 + 60000 + 14 + 24},
        ScoreCase{"negative_then_positive_steps", {0, -100, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 150}, 50},
        ScoreCase{"huge_weight_saturates", {0, huge}, {65535}, std::numeric_limits<int32_t>::max()},
        ScoreCase{"huge_negative_weight_saturates", {0, -huge, 0, 0, 0, 0, 0, 1}, {65535, 0, 0, 0, 0, 0, 0, 100}, 0},
        ScoreCase{"not_a_number_counts_as_zero", {0, nan, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 9}, 9}),
    [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.label); });

} // namespace
