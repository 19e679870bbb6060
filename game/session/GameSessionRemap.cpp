// Unit ids in goal texts follow the units that a load re-created.
#include "game/savegame/GameEntries.h"
#include "game/session/GameSession.h"

#include <cctype>
#include <string>

namespace {

// As atoi reads it, kept modulo 2^32 so that a number above 2^31 - 1 and the
// negative number of the same 32 bits name the same id.
uint32_t readBracketedId(const std::string& text, size_t from, size_t to)
{
    size_t i = from;
    while (i < to && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < to && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < to && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + uint32_t(text[i] - '0');
    return negative ? uint32_t(0) - value : value;
}

} // namespace

void GameSession::remapObjectIds(std::string& text, const std::map<ObjectId, RecordHandle>& unitIds) const
{
    size_t p = 0;
    while (p < text.size()) {
        const size_t open = text.find('[', p);
        if (open == std::string::npos)
            return;
        const size_t close = text.find(']', open + 1);
        if (close == std::string::npos)
            return;
        size_t after = close + 1;
        auto found = unitIds.find(readBracketedId(text, open + 1, close));
        if (found != unitIds.end()) {
            const std::string replacement
                = found->second ? std::to_string(int32_t(getUnitsObjectId(found->second))) : std::string("0");
            text.replace(open + 1, close - open - 1, replacement);
            after = open + 1 + replacement.size() + 1;
        }
        p = after;
    }
}
