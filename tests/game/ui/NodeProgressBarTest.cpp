/*
 * Checks the strip and gear animation of IGDiabolicMachine and the starting values of
 * IGNodeProgressBar, each as a child of a bare 640 by 480 view environment. The machine's position
 * and speed are set directly and advanced with onAnimate, whose first argument counts steps.
 */
#include "game/ui/IGNodeProgressBar.h"
#include "game/ui/IGViewEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(DiabolicMachine, the_strip_turns_back_at_its_ends_and_gears_come_round_in_12_steps)
{
    IGViewEnvironment root({0, 0, 640, 480});
    auto* machine = new IGDiabolicMachine(1, &root, {0, 0, 100, 100});
    const struct {
        int32_t position, speed, afterPosition, afterSpeed;
    } ends[] = {{164, 2, 164, -2}, {0, -2, 0, 2}, {10, 2, 12, 2}};
    for (const auto& e : ends) {
        machine->position = e.position;
        machine->speed = e.speed;
        machine->onAnimate(1, 0);
        EXPECT_EQ(machine->position, e.afterPosition);
        EXPECT_EQ(machine->speed, e.afterSpeed);
    }
    // After three single steps the third gear is at frame 9, and nine more steps bring every gear
    // to frame 0, a full cycle of 12.
    EXPECT_EQ(machine->gearFrames[2], 9);
    machine->onAnimate(9, 0);
    for (int32_t frame : machine->gearFrames)
        EXPECT_EQ(frame, 0);
    // However many steps are taken, the position stays within the strip, 0 to 164.
    machine->onAnimate(1000, 0);
    EXPECT_GE(machine->position, 0);
    EXPECT_LE(machine->position, 164);
}

TEST(NodeProgressBar, starts_with_ten_unlit_nodes_and_takes_any_count)
{
    IGViewEnvironment root({0, 0, 640, 480});
    auto* bar = new IGNodeProgressBar(1, &root, {0, 0, 210, 20});
    EXPECT_EQ(bar->nodeCount, 10);
    EXPECT_EQ(bar->progress, 0);
    EXPECT_EQ(bar->nodeImage, nullptr);
    bar->setNodeCount(20);
    // Progress 25 is kept as given even with 20 nodes.
    bar->setProgress(25);
    EXPECT_EQ(bar->progress, 25);
}

} // namespace
