/*
 * Holds the process-wide command map and the evaluator of command lines. evaluateCommand splits a
 * line into calls and evaluates each argument as a line of its own, by recursion. It passes the
 * non-empty answers to callCommand, which looks the name up in the map that registerCommand fills.
 * A thread-local nesting counter, kept by a scoped guard, bounds the recursion.
 */
#include "game/core/CommandMap.h"

#include "functional/fs/StringTable.h"

const std::string trueText = "1";
const std::string falseText = "0";
uint8_t consoleCurrentPlayer = 0;

namespace {

// Counts the active evaluateCommand frames on this thread; the guard below lowers it again on
// every return path.
thread_local int nesting = 0;

struct NestingLevel {
    NestingLevel() { ++nesting; }
    ~NestingLevel() { --nesting; }
};

} // namespace

std::string cmdCurrentPlayer(std::vector<std::string>&)
{
    return std::to_string(unsigned(consoleCurrentPlayer));
}

CommandMap& theCommandMap()
{
    static CommandMap map;
    return map;
}

void registerCommand(const char* name, CommandFunction function)
{
    if (!name || !function)
        return;
    theCommandMap().emplace(name, function);
}

std::string callCommand(const std::string& name, std::vector<std::string>& arguments)
{
    auto found = theCommandMap().find(name);
    if (found == theCommandMap().end())
        return std::string();
    return found->second(arguments);
}

std::string evaluateCommand(const std::string& text)
{
    if (nesting >= MAX_COMMAND_NESTING)
        return std::string();
    NestingLevel level;
    // The line ends at its first NUL.
    const std::string line = text.substr(0, text.find('\0'));
    const size_t end = line.size();
    std::string result;
    size_t p = 0;
    while (p < end) {
        // When no further call follows, a line that has answered nothing yet returns its remaining
        // text trimmed; otherwise any text after the last call is dropped.
        size_t q = line.find('(', p);
        if (q == std::string::npos)
            return result.empty() ? trimString(line.substr(p)) : result;
        std::string name = trimString(line.substr(p, q - p));
        p = ++q;
        std::vector<std::string> arguments;
        // Each pass gathers one argument. In "less(count-buildings(1), 3)" the first pass reads
        // "count-buildings(1)" and the second " 3".
        for (;;) {
            int depth = 1;
            bool escape = false;
            while (q < end) {
                char c = line[q];
                // Only a comma or closing parenthesis at depth one ends an argument, so commas
                // inside nested calls stay in it. A backslash shields the next character, but the
                // backslash itself stays in the text passed on.
                if (!escape && depth == 1 && (c == ')' || c == ','))
                    break;
                if (escape)
                    escape = false;
                else if (c == '(')
                    ++depth;
                else if (c == ')')
                    --depth;
                else if (c == '\\')
                    escape = true;
                ++q;
            }
            std::string value = evaluateCommand(line.substr(p, q - p));
            // Empty answers are dropped, so "f(,x)" calls f with the single argument "x".
            if (!value.empty())
                arguments.push_back(std::move(value));
            if (q < end && line[q] == ',')
                ++q;
            p = q;
            if (q >= end || line[q] == ')')
                break;
        }
        // When the closing parenthesis is missing, the call ends at the end of the line.
        if (q < end && line[q] == ')')
            ++q;
        p = q;
        result += callCommand(name, arguments);
    }
    return result;
}

std::string executeCommand(const std::string& line) { return evaluateCommand(line); }

std::string intToString(int32_t value, int base)
{
    if (base == 10)
        return std::to_string(value);
    if (base < 2 || base > 36)
        return std::string();
    // 63 digit places leave room for the 32 binary digits of any value, and the last byte stays
    // NUL.
    char digits[64] = {};
    int position = 63;
    // Example: -1 in base 16 becomes "ffffffff".
    uint32_t rest = uint32_t(value);
    do {
        uint32_t digit = rest % uint32_t(base);
        digits[--position] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        rest /= uint32_t(base);
    } while (rest);
    return std::string(digits + position);
}
