/*
 * Runs the logic and comparison operators through executeCommand and checks readCommandInt, which
 * turns command text into a 32-bit integer. The fixture registers the commands once for its suite;
 * the readCommandInt tests call it directly and need no registration. Each table pairs an input
 * with its expected result, and SCOPED_TRACE names the failing input.
 */
#include "game/core/CommandMap.h"
#include "game/console/Operators.h"
#include "game/console/RegisterCommands.h"

#include <gtest/gtest.h>

namespace {

struct Operators : ::testing::Test {
    static void SetUpTestSuite() { registerCommands(); }
};

struct LineCase {
    const char* line;
    const char* answer;
};

TEST_F(Operators, operators_answer_by_their_rules)
{
    // and answers 0 only when some argument is exactly "0", so "00", a word or an empty result
    // leave 1. or answers 1 only when some argument is exactly "1", and xor answers 1 while at
    // most one argument is "1". Ordering operators read numbers, so 4294967295 is -1 and "01" is
    // 1, while equals and differs compare text. Arguments past the second are ignored.
    const LineCase cases[] = {
        {"and(1,0)", "0"},
        {"and(1,2)", "1"},
        {"and()", "1"},
        {"and(1,00,word)", "1"},
        {"or(0,2)", "0"},
        {"or(0,1)", "1"},
        {"or()", "0"},
        {"xor(1)", "1"},
        {"xor(1,1)", "0"},
        {"xor(1,1,1)", "0"},
        {"xor(0,0)", "1"},
        {"xor()", "1"},
        {"less(10,9)", "0"},
        {"less(abc,1)", "1"},
        {"less(+5,6)", "1"},
        {"less(7x,7)", "0"},
        {"less-equals(7x,7)", "1"},
        {"greater-equals(-1,0)", "0"},
        {"less(4294967295,0)", "1"},
        {"greater(4294967296,0)", "0"},
        {"greater(2147483648,0)", "0"},
        {"equals(1,01)", "0"},
        {"less-equals(1,01)", "1"},
        {"greater-equals(1,01)", "1"},
        {"equals(a,A)", "0"},
        {"differs(a,A)", "1"},
        {"equals(a,a)", "1"},
        {"less(1,2,0)", "1"},
        {"differs(a,b,a)", "1"},
        // A side that is missing, or evaluates to nothing, never fulfils a comparison.
        {"less(1)", "0"},
        {"less()", "0"},
        {"less-equals(0)", "0"},
        {"greater(5)", "0"},
        {"greater-equals(0)", "0"},
        {"equals(x)", "0"},
        {"differs(x)", "0"},
        {"equals(,)", "0"},
        {"and(1,no-such-command())", "1"},
        // Nested: the arguments have run before the operator.
        {"and(less(1,2),greater(3,2))", "1"},
        {"or(equals(a,b),xor(1,1))", "0"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(executeCommand(c.line), c.answer);
    }
}

TEST(ReadCommandInt, reads_sign_digits_and_wraps_modulo_two_to_the_32)
{
    struct Case {
        std::string text;
        int32_t value;
    };
    // Leading whitespace is skipped, then one sign and a run of digits; a second sign or a blank
    // before the digits gives 0. Worked: 2147483648 wraps to INT32_MIN and 4294967295 to -1.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+-3", 0},
        {"42", 42},
        {"+5", 5},
        {"-17", -17},
        {"7x", 7},
        {"01", 1},
        {" \t\n\v\f\r12", 12},
        {"\t-3", -3},
        {"1 2", 1},
        {"- 5", 0},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"-4294967297", -1},
        {"99999999999999999999", 1661992959},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readCommandInt(c.text), c.value);
    }
}

TEST(ReadCommandInt, ten_thousand_digits_read_in_one_pass_with_the_wrap)
{
    // 2^32 divides 10^32, so every digit more than 32 places from the end drops out.
    const std::string zeros(9998, '0');
    EXPECT_EQ(readCommandInt("1" + zeros + "7"), 7);
    EXPECT_EQ(readCommandInt("-9" + zeros + "12"), -12);
    EXPECT_EQ(readCommandInt(std::string(10000, '9')), -1) << "10^10000 - 1 is -1 modulo 2^32";
}

} // namespace
