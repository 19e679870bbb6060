// The score of one block of eight score counters under the game data's weights.
#pragma once

#include <cstdint>

// Counters and weights pair crosswise within (0, 1), (2, 3) and (4, 5), and
// straight at 6 and 7. Each step is cut toward zero; a negative score is 0.
int32_t computeScore(const float weights[8], const uint16_t counters[8]);
