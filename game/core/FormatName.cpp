/*
 * Expands a pattern with backslash escapes into a caller's buffer. "\d" inserts argument d, "\\"
 * inserts a backslash, "\{d:FROM:TO}" inserts argument d with each character of FROM replaced by
 * the one at the same place in TO, and any other escape inserts nothing. The result is built in a
 * std::string, then copied, cut to fit.
 */
#include "game/core/FormatName.h"

#include "functional/framework/Trace.h"

#include <cstring>
#include <string>

namespace {

const char* argumentAt(const char* const* arguments, size_t count, char digit)
{
    // A digit beyond the argument count, or a null argument, inserts nothing.
    size_t d = size_t(digit - '0');
    return d < count && arguments[d] ? arguments[d] : "";
}

} // namespace

bool formatName(char* out, size_t outSize, const char* pattern, const char* const* arguments, size_t argumentCount)
{
    TraceScope scope("formatName");
    std::string result;
    const char* p = pattern;
    while (*p) {
        if (*p != '\\') {
            result.push_back(*p++);
            continue;
        }
        char c = p[1];
        if (c == '\0') {
            // A lone trailing backslash produces nothing.
            ++p;
            break;
        }
        if (c >= '0' && c <= '9') {
            result += argumentAt(arguments, argumentCount, c);
            p += 2;
        } else if (c == '\\') {
            result.push_back('\\');
            p += 2;
        } else if (c == '{') {
            // \{d:FROM:TO}; an incomplete escape produces nothing and ends the pattern.
            const char* q = p + 2;
            if (!(*q >= '0' && *q <= '9') || q[1] != ':')
                break;
            char digit = *q;
            const char* from = q + 2;
            const char* fromEnd = std::strchr(from, ':');
            if (!fromEnd)
                break;
            const char* to = fromEnd + 1;
            const char* toEnd = std::strchr(to, '}');
            if (!toEnd)
                break;
            std::string fromSet(from, fromEnd), toSet(to, toEnd);
            // Sets of unequal length insert nothing but still consume the escape. "\{0:ab:xy}"
            // with "abc" gives "xyc", and a character listed twice in FROM uses its first place.
            if (fromSet.size() == toSet.size()) {
                for (const char* a = argumentAt(arguments, argumentCount, digit); *a; ++a) {
                    size_t at = fromSet.find(*a);
                    result.push_back(at == std::string::npos ? *a : toSet[at]);
                }
            }
            p = toEnd + 1;
        } else {
            p += 2;
        }
    }
    // Returns true only when the whole result fit. "hello" into 4 bytes writes "hel" and returns
    // false; a size of 0 writes nothing.
    if (outSize == 0)
        return false;
    size_t n = result.size() < outSize ? result.size() : outSize - 1;
    std::memcpy(out, result.data(), n);
    out[n] = '\0';
    return n == result.size();
}
