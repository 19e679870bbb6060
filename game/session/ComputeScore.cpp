#include "game/session/ComputeScore.h"

#include <cmath>
#include <limits>

namespace {

// Odd weights must not make an undefined conversion: the step saturates to
// the 32-bit range and a result that is not a number counts as 0.
int32_t truncateStep(long double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

int32_t computeScore(const float weights[8], const uint16_t counters[8])
{
    // Counter index, weight index, in the game's order.
    static constexpr int steps[8][2] = {{0, 1}, {1, 0}, {4, 5}, {5, 4}, {7, 7}, {2, 3}, {3, 2}, {6, 6}};
    int32_t score = 0;
    for (const auto& step : steps)
        score = truncateStep(static_cast<long double>(counters[step[0]]) * weights[step[1]] + score);
    return score < 0 ? 0 : score;
}
