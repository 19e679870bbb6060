/*
 * Integer reading plus the boolean and comparison commands of the command language, each a pure
 * function of its argument texts. The four ordering comparisons share compareInts, which reads
 * both sides with readCommandInt. equals and differs compare the texts themselves. Every answer is
 * trueText or falseText.
 */
#include "game/console/Operators.h"

#include "game/core/CommandMap.h"

// Example: " -12x" skips the blank, takes the sign, reads 12 and stops at "x", giving -12.
// "4294967295" wraps to -1.
int32_t readCommandInt(const std::string& text)
{
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r')))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    // Unsigned arithmetic: the wrap is defined and needs no overflow check.
    uint32_t value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        value = value * 10u + uint32_t(text[p] - '0');
    if (negative)
        value = 0u - value;
    return int32_t(value);
}

namespace {

const std::string& answer(bool holds) { return holds ? trueText : falseText; }

template <typename Compare>
std::string compareInts(const std::vector<std::string>& arguments, Compare compare)
{
    if (arguments.size() < 2)
        return falseText;
    return answer(compare(readCommandInt(arguments[0]), readCommandInt(arguments[1])));
}

} // namespace

// Only the exact text "0" counts as false, so "abc" and "2" both pass, and no arguments at all
// answer "1".
std::string cmdAnd(std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument == falseText)
            return falseText;
    }
    return trueText;
}

// Only the exact text "1" counts as true; no arguments answer "0".
std::string cmdOr(std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument == trueText)
            return trueText;
    }
    return falseText;
}

// Answers "0" as soon as a second "1" is seen, so any count below two, zero included, answers "1".
std::string cmdXor(std::vector<std::string>& arguments)
{
    int count = 0;
    for (const std::string& argument : arguments) {
        if (argument == trueText && ++count == 2)
            return falseText;
    }
    return trueText;
}

std::string cmdLess(std::vector<std::string>& arguments)
{
    return compareInts(arguments, [](int32_t a, int32_t b) { return a < b; });
}

std::string cmdLessEquals(std::vector<std::string>& arguments)
{
    return compareInts(arguments, [](int32_t a, int32_t b) { return a <= b; });
}

std::string cmdGreater(std::vector<std::string>& arguments)
{
    return compareInts(arguments, [](int32_t a, int32_t b) { return a > b; });
}

std::string cmdGreaterEquals(std::vector<std::string>& arguments)
{
    return compareInts(arguments, [](int32_t a, int32_t b) { return a >= b; });
}

std::string cmdEquals(std::vector<std::string>& arguments)
{
    // Compares texts, not numbers, so "01" and "1" differ even though less-equals reads both as 1.
    return arguments.size() < 2 ? falseText : answer(arguments[0] == arguments[1]);
}

std::string cmdDiffers(std::vector<std::string>& arguments)
{
    return arguments.size() < 2 ? falseText : answer(arguments[0] != arguments[1]);
}
