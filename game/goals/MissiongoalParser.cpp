/*
 * Reads the goal definitions file and turns goal expressions back into goal atoms. loadGoals fills
 * the definitions once until unload. parse_fill then repeatedly finds a definition's call in a
 * working copy, cuts out its operator, arguments and value, and rescans while that function still
 * occurs. Finally it orders the atoms by where their printed form appears in the original text.
 */
#include "game/goals/MissiongoalParser.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/KeyValueRecordReader.h"
#include "functional/fs/MyStreamSource.h"
#include "functional/fs/StringTable.h"
#include "game/goals/GoalVocabulary.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// A missing key gives an empty string; a value that is present is trimmed.
std::string recordValue(const KeyValueRecord& record, const char* key)
{
    std::string value;
    if (auto found = record.find(key); found != record.end())
        assignTrimmed(value, found->second);
    return value;
}

// Leading white space, an optional sign, digits; no digits reads as 0.
int64_t readDecimal(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

bool isNameChar(char c)
{
    return platform::isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

// E.g. "a,,b," gives "a", "", "b", and an empty text gives no items.
std::vector<std::string> splitGoalValueList(const std::string& text)
{
    std::vector<std::string> items;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) {
            items.push_back(text.substr(pos));
            break;
        }
        items.push_back(text.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return items;
}

bool MissiongoalParser::loadGoals()
{
    TraceScope scope("MissiongoalParser::loadGoals");
    if (loaded)
        return true;
    MyStreamSource source("text:ZK3missiongoals.txt");
    // Clearing before the file check leaves an empty set when the file is missing, and loaded
    // stays false so the next call retries.
    definitions.clear();
    count = 0;
    if (!source.hasFile())
        return false;
    KeyValueRecordReader reader;
    while (reader.readRecord(source)) {
        const KeyValueRecord& record = reader.record;
        if (record.find("Function") == record.end()) {
            logPrintf("invalid entry in missiongoals file.\n");
            continue;
        }
        MissiongoalDefinition definition;
        definition.function = recordValue(record, "Function");
        definition.param1 = recordValue(record, "Param1");
        definition.param2 = recordValue(record, "Param2");
        // Caption is cut to 16 bits; e.g. 70000 becomes 4464.
        definition.captionId = static_cast<uint16_t>(readDecimal(recordValue(record, "Caption")));
        if (readDecimal(recordValue(record, "Must-Equal")) != 0)
            definition.flags |= GOALDEF_MUST_EQUAL;
        if (!definition.param2.empty())
            definition.flags |= GOALDEF_SECOND_PARAM;
        // Value 0 means no comparison, 1 a free compared value and 2 operator only; any other text
        // is a list of allowed values and also implies a compared value.
        std::string value = recordValue(record, "Value");
        if (value == "1") {
            definition.flags |= GOALDEF_COMPARED_VALUE;
        } else if (value == "2") {
            definition.flags |= GOALDEF_OPERATOR_ONLY;
        } else if (value != "0") {
            definition.values = splitGoalValueList(value);
            definition.flags |= GOALDEF_COMPARED_VALUE;
        }
        definitions.push_back(std::move(definition));
    }
    count = static_cast<uint32_t>(definitions.size());
    loaded = true;
    return true;
}

void MissiongoalParser::unload()
{
    loaded = false;
    definitions.clear();
    count = 0;
}

std::string MissiongoalParser::extractToken(const std::string& text, size_t& cursor, char terminator)
{
    TraceScope scope("MissiongoalParser - extr");
    std::string token;
    // Reads up to the terminator without consuming it, dropping blanks, parentheses and commas;
    // e.g. "( 3 , 5)" with ',' gives "3" and leaves the cursor on the comma.
    for (; cursor < text.size() && text[cursor] != terminator; ++cursor) {
        char c = text[cursor];
        if (c != ' ' && c != '(' && c != ')' && c != ',')
            token += c;
    }
    return token;
}

size_t MissiongoalParser::findGoalName(const std::string& text, const std::string& name)
{
    if (name.empty())
        return std::string::npos;
    // A match counts only at a left name boundary and with a '(' after optional blanks; e.g. in
    // "xhas(1) has (2)" searching "has" skips position 1 and returns 8.
    for (size_t pos = text.find(name); pos != std::string::npos; pos = text.find(name, pos + 1)) {
        if (pos > 0 && isNameChar(text[pos - 1]))
            continue;
        size_t after = pos + name.size();
        while (after < text.size() && text[after] == ' ')
            ++after;
        if (after < text.size() && text[after] == '(')
            return pos;
    }
    return std::string::npos;
}

namespace {

// The run of letters and "-" right before the " (" that precedes the name,
// within the 16 characters an operator and its " (" can take.
std::pair<size_t, std::string> operatorWordBefore(const std::string& text, size_t namePos)
{
    // E.g. in " less (f(1),2 )" with f at 7, the "(" is stepped over and the result is 1 and
    // "less".
    size_t windowStart = namePos > 16 ? namePos - 16 : 0;
    size_t pos = namePos;
    while (pos > windowStart && text[pos - 1] == ' ')
        --pos;
    if (pos > windowStart && text[pos - 1] == '(')
        --pos;
    while (pos > windowStart && text[pos - 1] == ' ')
        --pos;
    size_t end = pos;
    while (pos > windowStart && (platform::isAsciiLetter(text[pos - 1]) || text[pos - 1] == '-'))
        --pos;
    return {pos, text.substr(pos, end - pos)};
}

} // namespace

bool MissiongoalParser::parse_fill(std::string expression, GoalList* list)
{
    TraceScope scope("MissiongoalParser::parse_fill");
    if (expression.size() >= GOAL_EXPRESSION_LIMIT) {
        logPrintf("goal buffer out of range\n");
        return false;
    }
    // Parsing goes on with whatever definitions exist, so an unreadable file yields no atoms but
    // still stores the text.
    if (!loaded && !loadGoals())
        logPrintf("warning: missiongoals could not be loaded\n");
    list->text = expression;
    // reference keeps the untouched text for ordering and the or/and test, while work is consumed
    // as goals are cut out.
    const std::string reference = expression;
    std::string work = std::move(expression);

    size_t i = 0;
    while (i < definitions.size()) {
        const MissiongoalDefinition& definition = definitions[i];
        size_t namePos = findGoalName(work, definition.function);
        if (namePos == std::string::npos) {
            ++i;
            continue;
        }
        // A name ending this near the limit stops the whole scan, keeping the atoms already found.
        if (namePos + definition.function.size() >= GOAL_EXPRESSION_LIMIT - 1)
            break;
        GoalAtom atom;
        atom.function = definition.function;
        bool compared = (definition.flags & GOALDEF_COMPARED_VALUE) != 0;
        size_t removeStart = namePos;
        if (compared) {
            // Any word before the call is removed along with it, but only a known operator name
            // replaces the default equals.
            auto [wordStart, word] = operatorWordBefore(work, namePos);
            if (std::find(goalOperatorNames.begin(), goalOperatorNames.end(), word) !=
                goalOperatorNames.end())
                atom.operatorName = word;
            if (!word.empty())
                removeStart = wordStart;
        }
        size_t cursor = namePos + definition.function.size();
        if (definition.flags & GOALDEF_SECOND_PARAM) {
            atom.param1 = extractToken(work, cursor, ',');
            atom.param2 = extractToken(work, cursor, ')');
            atom.flags |= GOALDEF_SECOND_PARAM;
        } else {
            atom.param1 = extractToken(work, cursor, ')');
        }
        if (cursor < work.size())
            ++cursor;
        if (compared) {
            atom.flags |= GOALDEF_COMPARED_VALUE;
            atom.value.clear();
            // The value runs to the next ')' without blanks or commas; e.g. ",2 )" gives "2".
            for (; cursor < work.size() && work[cursor] != ')'; ++cursor)
                if (work[cursor] != ' ' && work[cursor] != ',')
                    atom.value += work[cursor];
            if (cursor < work.size())
                ++cursor;
            if (!definition.values.empty())
                atom.values.push_back(atom.value);
        } else {
            atom.value.clear();
        }
        // Cutting out the matched text keeps that occurrence from being found again.
        work.erase(removeStart, cursor - removeStart);
        logPrintf("theBuffer: %s\n", work.c_str());
        ++i;
        // While the function still occurs, the scan restarts at the first definition; otherwise it
        // moves on to the next one.
        if (findGoalName(work, atom.function) != std::string::npos)
            i = 0;
        list->atoms.push_back(std::move(atom));
    }

    std::vector<std::pair<long, GoalAtom>> keyed;
    keyed.reserve(list->atoms.size());
    for (GoalAtom& atom : list->atoms) {
        // An atom is keyed by the first place its printed form appears in the original; atoms
        // whose form is absent key -1 and, since the sort is stable, lead in their found order.
        size_t pos = reference.empty() ? std::string::npos : reference.find(atom.toExpression());
        keyed.emplace_back(pos == std::string::npos ? -1L : static_cast<long>(pos), std::move(atom));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < keyed.size(); ++k)
        list->atoms[k] = std::move(keyed[k].second);

    // Only a leading "or" or "and" prefix changes the flags; any other text leaves the list's
    // earlier flags as they were.
    if (reference.starts_with("or")) {
        list->orFlag = 1;
        list->andFlag = 0;
    } else if (reference.starts_with("and")) {
        list->orFlag = 0;
        list->andFlag = 1;
    }
    return true;
}

// goals is appended to, not cleared; each atom adds its printed expression in the sorted order.
bool MissiongoalParser::extractGoals(std::string expression, std::list<std::string>& goals)
{
    TraceScope scope("MissiongoalParser::extractGoals");
    if (!loaded && !loadGoals())
        logPrintf("warning: missiongoals could not be loaded\n");
    GoalList list;
    parse_fill(expression, &list);
    for (const GoalAtom& atom : list.atoms)
        goals.push_back(atom.toExpression());
    return true;
}
