/*
 * Checks how a goal atom prints itself, both as a function call and as a comparison expression,
 * and which parts of that output the flags switch on. It also checks that copying an atom or a
 * goal list copies every string and value.
 */
#include "game/goals/GoalAtom.h"

#include <gtest/gtest.h>

namespace {

// Builds an atom with every printed field set, leaving values empty.
GoalAtom atom(const char* function, const char* p1, const char* p2, uint32_t flags, const char* value,
              const char* op)
{
    GoalAtom a;
    a.function = function;
    a.param1 = p1;
    a.param2 = p2;
    a.flags = flags;
    a.value = value;
    a.operatorName = op;
    return a;
}

TEST(GoalAtom, a_default_atom_compares_with_equals_zero_and_prints_an_empty_call)
{
    GoalAtom a;
    EXPECT_EQ(a.value, "0");
    EXPECT_EQ(a.operatorName, "equals");
    EXPECT_EQ(a.flags, 0u);
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(a.toExpression(), " ()");
    EXPECT_EQ(a.toFunctionCall(), "()");
}

TEST(GoalAtom, prints_the_form_its_flags_ask_for)
{
    struct Case {
        GoalAtom atom;
        const char* call;
        const char* expression;
    };
    // SECOND_PARAM adds ", p2" even when p1 is empty. COMPARED_VALUE prints " op (call,value )".
    // OPERATOR_ONLY alone prints " op (call )" without the value, and combined with COMPARED_VALUE
    // the value is printed again. The operator name appears as given, so an empty one leaves two
    // spaces.
    const uint32_t two = GOALDEF_SECOND_PARAM, cmp = GOALDEF_COMPARED_VALUE, only = GOALDEF_OPERATOR_ONLY;
    const Case cases[] = {
        {atom("f", "1", "2", 0, "9", "less"), "f(1)", " f(1)"},
        {atom("f", "1", "2", two, "9", "less"), "f(1, 2)", " f(1, 2)"},
        {atom("f", "", "2", two, "9", "less"), "f(, 2)", " f(, 2)"},
        {atom("f", "", "", 0, "9", "less"), "f()", " f()"},
        {atom("f", "1", "2", two | cmp, "9", "greater-equals"), "f(1, 2)", " greater-equals (f(1, 2),9 )"},
        {atom("f", "1", "", cmp, "", "less"), "f(1)", " less (f(1), )"},
        {atom("f", "1", "", only, "9", "differs"), "f(1)", " differs (f(1) )"},
        {atom("f", "1", "", cmp | only, "9", "less"), "f(1)", " less (f(1),9 )"},
        {atom("f", "1", "", cmp, "9", ""), "f(1)", "  (f(1),9 )"},
        {atom("f", "1", "", cmp, "9", "Most"), "f(1)", " Most (f(1),9 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(c.atom.toFunctionCall(), c.call);
        EXPECT_EQ(c.atom.toExpression(), c.expression);
    }
    // With OPERATOR_ONLY alone the value is never printed, so changing it leaves the expression as
    // it was.
    GoalAtom onlyOp = atom("f", "1", "", only, "9", "less");
    std::string before = onlyOp.toExpression();
    onlyOp.value = "12";
    EXPECT_EQ(onlyOp.toExpression(), before);
}

TEST(GoalAtom, copies_are_deep)
{
    GoalAtom source = atom("f", "1", "2", GOALDEF_SECOND_PARAM | GOALDEF_COMPARED_VALUE, "9", "less");
    source.values = {"peace", "war"};
    GoalAtom copy = source;
    EXPECT_EQ(copy.toExpression(), source.toExpression());
    copy.param1 = "x";
    copy.param2 = "y";
    copy.value = "z";
    copy.operatorName = "differs";
    copy.values[0] = "alliance";
    EXPECT_EQ(source.toExpression(), " less (f(1, 2),9 )");
    EXPECT_EQ(source.values[0], "peace");

    // Assigning a GoalList copies its atoms too, so edits to one list do not reach the other.
    GoalList list;
    list.atoms = {source, copy};
    GoalList other;
    other = list;
    other.atoms[0].param1 = "changed";
    EXPECT_EQ(list.atoms[0].param1, "1");
    EXPECT_EQ(other.atoms[1].param1, "x");
}

} // namespace
