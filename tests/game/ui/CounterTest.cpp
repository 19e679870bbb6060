/*
 * Tests a digit counter inside a logging parent: how its value is shown as digit states, and how
 * the plus and minus buttons above and below each digit change it within its range. It also covers
 * how digits roll toward a new value one quarter step at a time, and how states map to glyphs. A
 * digit state is ten times the digit plus a roll phase from 0 to 3, so 5 shows as 50. Plus buttons
 * have ids from 0 starting at the leftmost digit, and minus buttons ids from 10.
 */
#include "ProbeView.h"

#include "game/ui/IGCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> shown(const IGCounter& c)
{
    // Copies the shown states of the first digitCount digits.
    return std::vector<int32_t>(c.shownDigits, c.shownDigits + c.digitCount);
}

struct CounterRig {
    explicit CounterRig(int32_t value, int32_t digits = 3)
    {
        parent = new ProbeView(log, "parent", 1, &root, {0, 0, 300, 100});
        counter = new IGCounter(7, parent, {10, 10, 120, 60}, value, {20, 20}, digits);
    }
    // Code 2 from a button is the click that changes the value.
    void click(int32_t buttonId) { counter->onNotify(counter->childFromID(buttonId), 2); }
    std::vector<std::string> notes() const
    {
        std::vector<std::string> out;
        for (const auto& c : log.calls)
            if (c.rfind("parent:notify", 0) == 0)
                out.push_back(c);
        return out;
    }
    CallLog log;
    IGViewEnvironment root{{0, 0, 640, 480}};
    ProbeView* parent;
    IGCounter* counter;
};

TEST(Counter, shows_the_value_right_aligned_with_leading_zeros)
{
    const struct {
        int32_t value, digits;
        std::vector<int32_t> states;
    } cases[] = {
        {5, 3, {0, 0, 50}},
        {1500, 3, {90, 90, 90}},      // the constructor's range clamps to 999
        {12, 0, {}},
    };
    for (const auto& c : cases) {
        CounterRig rig(c.value, c.digits);
        EXPECT_EQ(shown(*rig.counter), c.states) << c.value;
    }
}

TEST(Counter, values_wider_than_the_digits_show_their_rightmost_digits)
{
    CounterRig rig(0, 2);
    rig.counter->setRange(-100000, 100000);
    // Negative values show the digits of their magnitude: -5 gives 0 and 5, and 12345 keeps only
    // its last two digits, 4 and 5.
    rig.counter->setValue(-5, true);
    EXPECT_EQ(shown(*rig.counter), (std::vector<int32_t>{0, 50}));
    rig.counter->setValue(12345, true);
    EXPECT_EQ(shown(*rig.counter), (std::vector<int32_t>{40, 50}));
    CounterRig wide(0, 25);
    // Asking for 25 digits yields 10, so the minus ids stop at 19.
    EXPECT_EQ(wide.counter->digitCount, 10);
    EXPECT_NE(wide.counter->childFromID(19), nullptr);
    EXPECT_EQ(wide.counter->childFromID(20), nullptr);
}

TEST(Counter, clicks_change_the_value_by_place_and_notify_only_on_a_change)
{
    CounterRig rig(999);
    rig.click(2);  // plus on the units
    EXPECT_EQ(rig.counter->value, 999);
    EXPECT_TRUE(rig.notes().empty());
    rig.click(10);  // minus on the hundreds
    EXPECT_EQ(rig.counter->value, 899);
    // The note carries the counter's id 7 with code 8, sent only because 999 became 899.
    EXPECT_EQ(rig.notes(), (std::vector<std::string>{"parent:notify 7 8"}));
    rig.counter->onNotify(rig.counter->childFromID(11), 1);  // a press alone does nothing
    EXPECT_EQ(rig.counter->value, 899);
}

TEST(Counter, digits_roll_the_shorter_way_four_steps_a_digit)
{
    CounterRig rig(950);
    // With no change of value there is nothing to roll.
    rig.counter->stepDigits(100);
    ASSERT_FALSE(rig.counter->rolling);
    rig.click(0);  // plus on the hundreds: 1,050 clamps to 999
    EXPECT_EQ(rig.counter->value, 999);
    EXPECT_TRUE(rig.counter->rolling);
    int32_t unitsDone = -1, tensDone = -1;
    // Each onAnimate advances the roll by one quarter step; the cap of 30 only ends a roll that
    // never stops.
    for (int32_t step = 1; step <= 30 && rig.counter->rolling; ++step) {
        rig.counter->onAnimate(1, 0);
        if (unitsDone < 0 && rig.counter->shownDigits[2] == 90)
            unitsDone = step;
        if (tensDone < 0 && rig.counter->shownDigits[1] == 90)
            tensDone = step;
    }
    EXPECT_EQ(unitsDone, 4);  // 0 rolls down to 9
    EXPECT_EQ(tensDone, 16);  // 5 rolls up through 6, 7 and 8
    EXPECT_FALSE(rig.counter->rolling);
}

TEST(Counter, roll_sequences)
{
    const struct {
        int32_t from, to;
        std::vector<int32_t> states;
    } cases[] = {
        {9, 0, {91, 92, 93, 0}},
        {0, 9, {93, 92, 91, 90}},
        {0, 5, {93, 92, 91, 90, 83}},
        {5, 0, {43, 42, 41, 40, 33}},
    };
    // Each digit takes four steps. Going from 9 to 0 rolls up through 91 to 93, while 0 to 5 and 5
    // to 0, equally far either way, both roll down.
    for (const auto& c : cases) {
        CounterRig rig(c.from, 1);
        rig.counter->setValue(c.to, false);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.states.size(); ++i) {
            rig.counter->stepDigits(1);
            seen.push_back(rig.counter->shownDigits[0]);
        }
        EXPECT_EQ(seen, c.states) << c.from << "->" << c.to;
    }
}

TEST(Counter, set_value_at_once_and_ranges)
{
    CounterRig rig(950);
    // Passing true sets the states at once, leaving nothing to roll.
    rig.counter->setValue(123, true);
    EXPECT_EQ(shown(*rig.counter), (std::vector<int32_t>{10, 20, 30}));
    rig.counter->stepDigits(1);
    EXPECT_FALSE(rig.counter->rolling);
    rig.click(1);
    EXPECT_EQ(rig.counter->value, 133);
    // With a minimum above the maximum, the value ends at the maximum, 5.
    rig.counter->setRange(10, 5);
    EXPECT_EQ(rig.counter->value, 5);
}

TEST(Counter, glyphs_of_digit_states)
{
    const struct {
        int32_t state, normal, watch;
    } cases[] = {{0, 0, 0}, {50, 5, 5}, {51, 10, 5}, {53, 12, 5}, {93, 12, 9}};
    // Settled states give the digit in both forms. Mid-roll states give glyphs 10 to 12 by phase
    // in the normal form, while the watch form keeps the digit.
    for (const auto& c : cases) {
        EXPECT_EQ(IGCounter::glyphIndex(c.state), c.normal) << c.state;
        EXPECT_EQ(IGCounter::watchGlyphIndex(c.state), c.watch) << c.state;
    }
}

TEST(Counter, buttons_sit_above_and_below_their_digits)
{
    CounterRig rig(0);
    const struct {
        int32_t glyphWidth;
        std::vector<int32_t> xs;
    } cases[] = {{10, {12, 26, 40}}, {20, {20, 40, 60}}};
    for (const auto& c : cases) {
        rig.counter->glyphWidth = c.glyphWidth;
        rig.counter->glyphHeight = 12;
        // Each button shares its digit's x: 12, 26 and 40 for glyph width 10, and 20, 40 and 60
        // for width 20. Plus buttons sit at y 0 and minus buttons at y 34.
        rig.counter->layoutButtons();
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(rig.counter->childFromID(k)->rect.x, c.xs[size_t(k)]);
            EXPECT_EQ(rig.counter->childFromID(k)->rect.y, 0);
            EXPECT_EQ(rig.counter->childFromID(10 + k)->rect.x, c.xs[size_t(k)]);
            EXPECT_EQ(rig.counter->childFromID(10 + k)->rect.y, 34);
        }
    }
    // Buttons start hidden until showButtons is called.
    EXPECT_FALSE(rig.counter->childFromID(0)->visible);
    rig.counter->showButtons(true);
    EXPECT_TRUE(rig.counter->childFromID(12)->visible);
}

} // namespace
