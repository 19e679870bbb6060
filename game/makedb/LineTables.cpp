/*
 * Reads the three compact line tables into new rows and links each row by name through the
 * DbLookups callbacks. Food and events share forEachDataLine, which reads lines through
 * DbStreamSource and splits them on ';'; requirements use dbNextToken instead, where each
 * separator character moves one column on. Every row is created by addRow, zero beyond the bytes a
 * reader sets, and each reader does nothing while theDatabase is unset.
 */
#include "game/makedb/LineTables.h"

#include "functional/framework/Log.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/DbStreamSource.h"
#include "game/makedb/FieldValues.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t foodFields = 11;
constexpr size_t eventFields = 13;
constexpr int partyCount = 3;
constexpr int slotCount = 3;

bool isTokenSeparator(char c)
{
    return c == ';' || c == '\n' || c == '\r' || c == '\t' || c == ' ';
}

// ';'-separated fields, runs of separators counting as one.
std::vector<std::string_view> splitFields(std::string_view line)
{
    // Empty fields are dropped: "a;;b" gives two fields and a trailing ";" adds none, so field
    // positions count only non-empty cells.
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ';')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ';')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool isBlankLine(std::string_view line)
{
    // A line of only blanks, tabs, CRs and semicolons is blank; this covers the "\r" that an empty
    // CR LF line leaves after DbStreamSource.
    return line.find_first_not_of(" \t\r;") == std::string_view::npos;
}

// A new row of the table with only the given leading bytes set; the rest zero.
RecordHandle addRow(uint32_t table, const uint8_t* bytes, size_t count)
{
    const TABLE_DESC* desc = theDatabase->getTableDesc(table);
    if (!desc || desc->dataSize < count)
        return 0;
    std::vector<uint8_t> data(desc->dataSize, 0);
    std::memcpy(data.data(), bytes, count);
    RecordHandle row = theDatabase->newRecord(table);
    theDatabase->setRecordData(row, data.data());
    return row;
}

// The table's id when it exists and its rows hold at least minSize bytes; 0 with a log line otherwise.
uint32_t tableForValues(const char* name, const char* tableName, uint32_t minSize)
{
    const uint32_t table = theDatabase->getTableId(tableName);
    const TABLE_DESC* desc = theDatabase->getTableDesc(table);
    if (desc && desc->dataSize >= minSize)
        return table;
    logPrintf("4000 .makedb: %s: the table %s cannot hold its values.\n", name, tableName);
    return 0;
}

// Calls handle with the fields of every data line up to the first empty one;
// comments and blank lines are passed over, short lines skipped with a log line.
template <typename F>
void forEachDataLine(const char* name, size_t minFields, F&& handle)
{
    DbStreamSource source(name);
    std::string line;
    // DbStreamSource keeps the CR, so an empty line of a CR LF file reads as "\r" and is merely
    // passed over; only a bare LF line or the end of the data ends the table.
    while (source.readLine(line) && !line.empty()) {
        if (line.compare(0, 2, "//") == 0 || isBlankLine(line))
            continue;
        std::vector<std::string_view> fields = splitFields(line);
        // This guards the fixed indexes the handlers read, up to fields[10] for food and
        // fields[12] for events.
        if (fields.size() < minFields) {
            logPrintf("4000 .makedb: %s: a line with %zu of %zu fields is skipped.\n", name, fields.size(), minFields);
            continue;
        }
        handle(fields);
    }
}

} // namespace

bool dbNextToken(std::string_view line, size_t& cursor, std::string& token)
{
    size_t end = cursor;
    while (end < line.size() && !isTokenSeparator(line[end]))
        ++end;
    // On an empty token the cursor still moves one on, so callers looping on cursor < size make
    // progress and can count each separator as an empty cell.
    if (end == cursor) {
        if (cursor < line.size())
            ++cursor;
        return false;
    }
    token.assign(line.substr(cursor, end - cursor));
    cursor = end < line.size() ? end + 1 : end;
    return true;
}

void dbReadRequirements(const char* name)
{
    if (!theDatabase)
        return;
    const uint32_t table = theDatabase->getTableId("Requirements");
    const uint32_t who = theDatabase->getRelationId("who2requirements");
    const uint32_t what = theDatabase->getRelationId("what2requirements");
    const TABLE_DESC* desc = theDatabase->getTableDesc(table);
    if (!desc || desc->dataSize < sizeof(int32_t)) {
        logPrintf("4000 .makedb: %s: the table Requirements cannot hold an amount.\n", name);
        return;
    }

    DbStreamSource source(name);
    std::vector<std::string> headings;
    std::string line;
    std::string token;
    bool reportedNoHeadings = false;
    // Lines starting with '*' still advance lineNumber, so only the file's very first line can be
    // the heading line.
    for (int lineNumber = 1; source.readLine(line) && !line.empty(); ++lineNumber) {
        if (line[0] == '*')
            continue;
        size_t cursor = 0;
        if (lineNumber == 1) {
            while (cursor < line.size())
                if (dbNextToken(line, cursor, token))
                    headings.push_back(token);
            continue;
        }
        RecordHandle rowProperty = 0;
        // column advances on every call, empty ones included, so "Wood; 5" puts 5 in column 2: the
        // ';' ends the name and the blank counts as an empty cell.
        for (size_t column = 0; cursor < line.size(); ++column) {
            if (!dbNextToken(line, cursor, token))
                continue;
            if (column == 0) {
                // An unknown row name gives 0; the cells of that line still make rows, which
                // dbLinkChild then leaves out of who2requirements.
                rowProperty = dbFindProperty(token.c_str());
                continue;
            }
            if (headings.empty()) {
                if (!reportedNoHeadings)
                    logPrintf("4000 .makedb: %s has no heading line; its cells are skipped.\n", name);
                reportedNoHeadings = true;
                continue;
            }
            // Column n reads heading n-1, since the heading line has no entry for the name column;
            // columns past the last heading reuse the last heading.
            const std::string& heading = headings[std::min(column, headings.size()) - 1];
            RecordHandle columnProperty = dbFindProperty(heading.c_str());
            int32_t amount = 0;
            // Matrix form: when the heading names a property, the cell is the amount; list form:
            // otherwise the cell itself names the property and the amount stays 0.
            if (columnProperty != 0)
                amount = parseDecimalInt(token);
            else
                columnProperty = dbFindProperty(token.c_str());
            uint8_t bytes[sizeof amount];
            std::memcpy(bytes, &amount, sizeof amount);
            RecordHandle row = addRow(table, bytes, sizeof bytes);
            dbLinkChild(who, rowProperty, row);
            dbLinkChild(what, columnProperty, row);
        }
    }
}

void dbReadFood(const char* name)
{
    if (!theDatabase)
        return;
    const uint32_t table = tableForValues(name, "Food", 3);
    if (!table)
        return;
    const uint32_t partyRelation = theDatabase->getRelationId("party2food");
    const uint32_t typeRelation = theDatabase->getRelationId("unitType2food");
    forEachDataLine(name, foodFields, [&](const std::vector<std::string_view>& fields) {
        RecordHandle unitType = dbFindUnitType(std::string(fields[0]).c_str());
        const uint8_t lineValue = static_cast<uint8_t>(parseDecimalInt(fields[1]));
        size_t next = 2;
        for (int party = 1; party <= partyCount; ++party) {
            RecordHandle partyRow = dbFindParty(party);
            for (int slot = 1; slot <= slotCount; ++slot) {
                // Nine values follow the first two fields, three slots per party in party order;
                // e.g. in "Farmer;5;1;2;3;4;5;6;7;8;9" party 2, slot 1 reads 4 and is stored as
                // {4, 1, 5}.
                const uint8_t bytes[3] = {static_cast<uint8_t>(parseDecimalInt(fields[next++])),
                                          static_cast<uint8_t>(slot), lineValue};
                RecordHandle row = addRow(table, bytes, sizeof bytes);
                dbLinkChild(partyRelation, partyRow, row);
                dbLinkChild(typeRelation, unitType, row);
            }
        }
    });
}

void dbReadEvents(const char* name)
{
    if (!theDatabase)
        return;
    const uint32_t table = tableForValues(name, "Events", 6);
    if (!table)
        return;
    const uint32_t partyRelation = theDatabase->getRelationId("party2event");
    forEachDataLine(name, eventFields, [&](const std::vector<std::string_view>& fields) {
        const uint8_t a = static_cast<uint8_t>(parseDecimalInt(fields[1]));
        const uint16_t b = static_cast<uint16_t>(parseDecimalInt(fields[2]));
        const uint8_t c = static_cast<uint8_t>(parseDecimalInt(fields[3]));
        size_t next = 4;
        for (int party = 1; party <= partyCount; ++party) {
            RecordHandle partyRow = dbFindParty(party);
            for (int slot = 1; slot <= slotCount; ++slot) {
                // Row layout: byte 0 the first value, byte 1 the slot, byte 2 this party and
                // slot's field, byte 3 the third value, bytes 4-5 the 16-bit second value in
                // native byte order.
                uint8_t bytes[6] = {a, static_cast<uint8_t>(slot),
                                    static_cast<uint8_t>(parseDecimalInt(fields[next++])), c, 0, 0};
                std::memcpy(bytes + 4, &b, sizeof b);
                RecordHandle row = addRow(table, bytes, sizeof bytes);
                dbLinkChild(partyRelation, partyRow, row);
            }
        }
    });
}
