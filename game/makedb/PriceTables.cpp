/*
 * Reads the price text files of the database build into records. dbReadTradePrices stores, for one
 * numbered section of a file, each line's value as a double in the named good's UnitProperties
 * record. dbReadPriceDevelopment places each value of "text:pricedev.db" by its good's unit type
 * id and appends one record. Both skip blank lines and lines starting with "//", split the rest
 * with tokens, and resolve the first word through readGoodLine, which logs and drops a line naming
 * no known good.
 */
#include "game/makedb/PriceTables.h"

#include "functional/framework/Log.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/DbStreamSource.h"
#include "game/makedb/FieldValues.h"
#include "game/session/RecordFields.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t tradePriceOffset = Fields::UnitProperties::TradeValue.info.offset;
// Offset of the 16-bit type id in a UnitTypes record, which maps a good to its slot in the
// development array.
constexpr uint32_t unitTypeIdOffset = Fields::UnitTypes::Type.info.offset;
// The goods are unit types 11 to 34; each has a development value and a price
// factor, both written at 4 * (type - 11).
constexpr uint32_t developmentOffset = Fields::PriceDev::PriceDevelopment.info.offset;
constexpr uint32_t factorsOffset = Fields::PriceDev::PriceFactor.info.offset;
constexpr int firstGoodTypeId = int(Fields::PriceDev::FirstGood);
constexpr int goodCount = int(Fields::PriceDev::GoodCount);

bool isSeparator(char c)
{
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// The words are views into line, so they stay valid only while line is unchanged. Runs of
// separators yield no empty words, so "  Wood\t 12.5\r" gives "Wood" and "12.5".
std::vector<std::string_view> tokens(std::string_view line)
{
    std::vector<std::string_view> result;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !isSeparator(line[i]))
            ++i;
        if (i > start)
            result.push_back(line.substr(start, i - start));
    }
    return result;
}

// The good is named by the text from the line's first character, so a line
// that starts with a separator names none.
struct GoodLine {
    RecordHandle good = 0;
    double value = 0.0;
    bool valid = false;
};

// Callers pass only lines in which tokens found a word, which keeps line[0] in range. The first
// word names the good and the second is its value; further words are ignored.
GoodLine readGoodLine(std::string_view line, const std::vector<std::string_view>& words, const char* fileName)
{
    GoodLine result;
    if (isSeparator(line[0]) || words.size() < 2) {
        logPrintf("4000 .makedb: %s: line '%.*s' names no good and value; skipped.\n", fileName,
                  static_cast<int>(words.empty() ? 0 : words[0].size()), words.empty() ? "" : words[0].data());
        return result;
    }
    std::string goodName(words[0]);
    result.good = dbFindProperty(goodName.c_str());
    if (result.good == 0) {
        logPrintf("4000 .makedb: %s: no good '%s'; line skipped.\n", fileName, goodName.c_str());
        return result;
    }
    result.value = parseDecimalFloat(words[1]);
    result.valid = true;
    return result;
}

} // namespace

// Sections open with "#beginTable N" (N read as 0 when absent) and close with "#endTable". Since
// current starts at 0, asking for table 0 also reads lines before the first #beginTable. A nested
// #beginTable or a stray #endTable stops the read and keeps the prices already written.
void dbReadTradePrices(const char* name, int32_t table)
{
    if (!theDatabase)
        return;
    const TABLE_DESC* properties = theDatabase->getTableDesc(theDatabase->getTableId("UnitProperties"));
    // Each write puts eight bytes at the price offset, so with the price at offset 40 a record
    // needs at least 48 bytes.
    if (!properties || properties->dataSize < tradePriceOffset + sizeof(double)) {
        logPrintf("4000 .makedb: %s: the table UnitProperties cannot hold a price.\n", name);
        return;
    }

    DbStreamSource source(name);
    std::string line;
    int32_t current = 0;
    bool open = false;
    while (source.readLine(line)) {
        // Only "//" in the very first two characters marks a comment; an indented one is read as a
        // good line.
        if (line.compare(0, 2, "//") == 0)
            continue;
        std::vector<std::string_view> words = tokens(line);
        if (words.empty())
            continue;
        if (words[0] == "#beginTable") {
            if (open) {
                logPrintf("Error in TradePrices: #endTable was missing!\n");
                return;
            }
            current = words.size() > 1 ? parseDecimalInt(words[1]) : 0;
            open = true;
        } else if (words[0] == "#endTable") {
            if (!open) {
                logPrintf("Error in TradePrices: #beginTable was missing!\n");
                return;
            }
            open = false;
            // Reading ends with the wanted section, so a later section with the same number is
            // never read.
            if (current == table)
                return;
        } else if (current == table) {
            GoodLine good = readGoodLine(line, words, name);
            if (!good.valid)
                continue;
            uint8_t* data = static_cast<uint8_t*>(theDatabase->getRecordData(good.good));
            std::memcpy(data + tradePriceOffset, &good.value, sizeof good.value);
        }
    }
}

void dbReadPriceDevelopment(DataBase* database, uint32_t table)
{
    if (!database)
        return;
    const TABLE_DESC* desc = database->getTableDesc(table);
    // recordEnd is where the factor array ends; with 24 goods the record must hold factorsOffset +
    // 96 bytes.
    constexpr uint32_t recordEnd = factorsOffset + goodCount * sizeof(float);
    if (!desc || desc->dataSize < recordEnd) {
        logPrintf("4000 .makedb: The price development table cannot hold %d factors.\n", goodCount);
        return;
    }
    // The lookups work on theDatabase; point it at this one for the call.
    struct Rebind {
        DataBase* previous;
        ~Rebind() { theDatabase = previous; }
    } rebind{theDatabase};
    theDatabase = database;
    const uint32_t typeOfProperty = database->getRelationId("unitType2property");
    const TABLE_DESC* unitTypes = database->getTableDesc(database->getTableId("UnitTypes"));

    std::vector<uint8_t> record(desc->dataSize, 0);
    float development[goodCount];
    float factors[goodCount];
    for (int i = 0; i < goodCount; ++i)
        development[i] = factors[i] = 1.0f;

    const char* name = "text:pricedev.db";
    DbStreamSource source(name);
    std::string line;
    while (source.readLine(line)) {
        if (line.compare(0, 2, "//") == 0)
            continue;
        std::vector<std::string_view> words = tokens(line);
        if (words.empty())
            continue;
        GoodLine good = readGoodLine(line, words, name);
        if (!good.valid)
            continue;
        RecordHandle unitType = database->getParent(good.good, typeOfProperty);
        // A property with no unit type parent, or a UnitTypes table too small to hold the id,
        // skips the line rather than the whole file.
        if (unitType == 0 || !unitTypes || unitTypes->dataSize < unitTypeIdOffset + sizeof(uint16_t)) {
            logPrintf("4000 .makedb: %s: good '%.*s' has no unit type; line skipped.\n", name,
                      static_cast<int>(words[0].size()), words[0].data());
            continue;
        }
        uint16_t typeId;
        std::memcpy(&typeId, static_cast<const uint8_t*>(database->getRecordData(unitType)) + unitTypeIdOffset,
                    sizeof typeId);
        // For example, with firstGoodTypeId 11 a good of type id 14 fills slot 3; a type id below
        // 11 gives a negative slot and is skipped.
        const int slot = typeId - firstGoodTypeId;
        if (slot < 0 || slot >= goodCount) {
            logPrintf("4000 .makedb: %s: good '%.*s' has unit type id %u outside %d to %d; line skipped.\n", name,
                      static_cast<int>(words[0].size()), words[0].data(), typeId, firstGoodTypeId,
                      firstGoodTypeId + goodCount - 1);
            continue;
        }
        development[slot] = static_cast<float>(good.value);
    }

    std::memcpy(record.data() + developmentOffset, development, sizeof development);
    std::memcpy(record.data() + factorsOffset, factors, sizeof factors);
    // One record is appended per call, even when every line of the file was skipped.
    RecordHandle row = database->newRecord(table);
    database->setRecordData(row, record.data());
}
