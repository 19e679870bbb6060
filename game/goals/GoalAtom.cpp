/*
 * Prints a goal atom as console text: the call comes first, then it is wrapped by flags, with
 * compared-value taking precedence over operator-only.
 */
#include "game/goals/GoalAtom.h"

std::string GoalAtom::toFunctionCall() const
{
    std::string call = function + "(" + param1;
    if (flags & GOALDEF_SECOND_PARAM)
        call += ", " + param2;
    return call + ")";
}

std::string GoalAtom::toExpression() const
{
    if (flags & GOALDEF_COMPARED_VALUE)
        return " " + operatorName + " (" + toFunctionCall() + "," + value + " )";
    if (flags & GOALDEF_OPERATOR_ONLY)
        return " " + operatorName + " (" + toFunctionCall() + " )";
    return " " + toFunctionCall();
}
