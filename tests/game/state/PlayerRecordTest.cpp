// The editor's player record as a value: its defaults and its copies.
#include "game/state/PlayerData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The record keeps its lists by value: extending a copy's list leaves the original's untouched,
// and a negative reputation set on the original is carried into the copy as it stands.
TEST(PlayerRecord, defaults_and_copies_own_their_lists)
{
    PlayerData record;
    EXPECT_EQ(record.reputation, 50);
    EXPECT_EQ(record.godsMood, 50);
    EXPECT_EQ(record.getName(), "");
    EXPECT_EQ(record.scriptChosen, 0);
    EXPECT_TRUE(record.lockedUnits.empty() && record.lockedBuildings.empty() && record.lockedInventions.empty());
    record.lockedUnits = {7};
    record.reputation = -3;
    // Copied after both edits, so the copy starts with reputation -3 and units {7}; the push below
    // then tests that the two lists are separate.
    PlayerData copy(record);
    copy.lockedUnits.push_back(8);
    EXPECT_EQ(record.lockedUnits, std::vector<uint16_t>{7});
    EXPECT_EQ(copy.reputation, -3);
}


} // namespace
