/*
 * Reads key-value record files into database tables and links. Each reader takes records from a
 * DbStreamSource through KeyValueRecordReader and stops at the first empty one. dbReadTable and
 * dbReadRelatedTable build each row in a work block copied from a defaults block. So a record
 * whose "escape" is "default" sets the starting values of all later rows, any other "escape" value
 * keeps the record out, and a record that matches no field stores nothing. FieldLookup resolves
 * each key to a field description once per call, and convertFieldValue writes the value there.
 */
#include "game/makedb/TextTables.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/KeyValueRecordReader.h"
#include "functional/fs/StringTable.h"
#include "game/makedb/DbStreamSource.h"
#include "game/makedb/FieldValues.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A record-sized block of the tracked heap, given back on every way out.
class TrackedBlock {
public:
    // A size of 0 still allocates one byte, so data is never null on success; a failed allocation
    // throws NoMoreMemoryException.
    TrackedBlock(uint32_t size, const char* owner)
        : data(static_cast<uint8_t*>(_allocate(std::max<uint32_t>(size, 1), owner, __FILE__, __LINE__)))
    {
        if (!data)
            throw NoMoreMemoryException();
    }
    ~TrackedBlock() { _deallocate(data); }
    TrackedBlock(const TrackedBlock&) = delete;
    TrackedBlock& operator=(const TrackedBlock&) = delete;

    uint8_t* data;
};

// Where a record's values go: a new row, the defaults that later rows start from, or nowhere.
enum class Target { work, defaults, none };

Target chooseTarget(const KeyValueRecord& record)
{
    auto escape = record.find("escape");
    if (escape == record.end())
        return Target::work;
    return trimString(escape->second) == "default" ? Target::defaults : Target::none;
}

// Blanks separate names, tabs do not.
std::vector<std::string> splitAtBlanks(const std::string& text)
{
    // Runs of blanks give no empty names: "a  b\tc" gives "a" and "b\tc".
    std::vector<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            names.emplace_back(text, start, i - start);
    }
    return names;
}

// The fields of one table by the keys of its file, each name looked up in the
// database once: a file names the same few fields in every record. Copies are
// kept, so nothing depends on where the database holds its descriptions.
class FieldLookup {
public:
    FieldLookup(DataBase* database, uint32_t table) : database(database), table(table) {}

    // Field names are significant on their first 15 characters, so a longer
    // key still names the field its start spells.
    const FIELD_DESC* find(const std::string& key)
    {
        // Two keys that agree on their first 15 characters share one cache entry and so one field.
        // A name the table lacks is cached as empty, so it too is looked up only once.
        constexpr size_t significant = 15;
        auto [it, added] = known.try_emplace(key.substr(0, significant));
        if (added) {
            if (const FIELD_DESC* field = database->getFieldDesc(table, it->first.c_str()))
                it->second = *field;
        }
        // The pointer stays valid while this lookup lives, because unordered_map never moves its
        // elements.
        return it->second ? &*it->second : nullptr;
    }

private:
    DataBase* database;
    uint32_t table;
    std::unordered_map<std::string, std::optional<FIELD_DESC>> known;
};

const TABLE_DESC* tableOrLog(DataBase* database, uint32_t table, const char* name)
{
    const TABLE_DESC* desc = database ? database->getTableDesc(table) : nullptr;
    if (!desc)
        logPrintf("4000 .makedb: %s: no table %u to fill.\n", name ? name : "", table);
    return desc;
}

} // namespace

bool dbReadTable(const char* name, DataBase* database, uint32_t table)
{
    const TABLE_DESC* desc = tableOrLog(database, table, name);
    if (!desc)
        return false;
    const uint32_t size = desc->dataSize;
    TrackedBlock defaults(size, "GameSession dbReadTable char");
    TrackedBlock work(size, "GameSession dbReadTable char");
    std::memset(defaults.data, 0, std::max<uint32_t>(size, 1));

    DbStreamSource source(name);
    KeyValueRecordReader reader;
    FieldLookup fields(database, table);
    while (reader.readRecord(source) && !reader.record.empty()) {
        // Resetting work first keeps the previous row's values out of this one.
        std::memcpy(work.data, defaults.data, size);
        Target target = chooseTarget(reader.record);
        if (target == Target::none)
            continue;
        // A defaults record writes straight into the defaults block, so its values also become the
        // base of every later row.
        uint8_t* into = target == Target::work ? work.data : defaults.data;
        bool holdsField = false;
        for (const auto& [rawKey, rawValue] : reader.record) {
            std::string key = trimString(rawKey);
            // Empty keys and keys starting with '*' are ignored; "escape" was already handled by
            // chooseTarget.
            if (key.empty() || key[0] == '*' || key == "escape")
                continue;
            const FIELD_DESC* field = fields.find(key);
            if (!field)
                continue;
            holdsField = true;
            convertFieldValue(into, size, *field, trimString(rawValue));
        }
        if (holdsField && target == Target::work) {
            RecordHandle row = database->newRecord(table);
            database->setRecordData(row, work.data);
        }
    }
    return true;
}

bool dbReadRelatedTable(const char* name, uint32_t table, RelatedTableCallback callback)
{
    DataBase* database = theDatabase;
    const TABLE_DESC* desc = tableOrLog(database, table, name);
    if (!desc)
        return false;
    const uint32_t size = desc->dataSize;
    TrackedBlock defaults(size, "GameSession dbReadRelatedTable char");
    TrackedBlock work(size, "GameSession dbReadRelatedTable char");
    std::memset(defaults.data, 0, std::max<uint32_t>(size, 1));

    std::string currentPK;
    std::string currentFK;
    DbStreamSource source(name);
    KeyValueRecordReader reader;
    FieldLookup fields(database, table);
    while (reader.readRecord(source) && !reader.record.empty()) {
        std::memcpy(work.data, defaults.data, size);
        Target target = chooseTarget(reader.record);
        // A record with any other escape value still counts its fields but writes none of them.
        uint8_t* into = target == Target::work ? work.data : target == Target::defaults ? defaults.data : nullptr;
        bool holdsField = false;
        for (const auto& [rawKey, rawValue] : reader.record) {
            std::string key = trimString(rawKey);
            if (key.empty() || key[0] == '*' || key == "escape")
                continue;
            if (key == "PK") {
                currentPK = trimString(rawValue);
                continue;
            }
            if (key == "FK") {
                currentFK = trimString(rawValue);
                // An FK alone counts as content, so a record with PK and FK but no field still
                // stores a row of defaults.
                holdsField = true;
                continue;
            }
            const FIELD_DESC* field = fields.find(key);
            if (!field)
                continue;
            holdsField = true;
            if (into)
                convertFieldValue(into, size, *field, trimString(rawValue));
        }
        // A record that stops here never reaches the clearing below, so its PK and FK carry into
        // the next record unless that record gives its own.
        if (!holdsField || target != Target::work)
            continue;
        // Without a PK no row is stored, whatever fields the record held.
        if (!currentPK.empty()) {
            if (currentFK.empty()) {
                RecordHandle row = database->newRecord(table);
                database->setRecordData(row, work.data);
                if (callback)
                    callback(currentPK.c_str(), nullptr, row);
            } else {
                // One identical row is stored per blank-separated FK name: FK "a b" with PK "p"
                // stores two rows and calls back with (p, a, first row) and (p, b, second row).
                for (const std::string& fk : splitAtBlanks(currentFK)) {
                    RecordHandle row = database->newRecord(table);
                    database->setRecordData(row, work.data);
                    if (callback)
                        callback(currentPK.c_str(), fk.c_str(), row);
                }
            }
        }
        currentPK.clear();
        currentFK.clear();
    }
    return true;
}

// Parent persists across records, so a record with only Child keys adds children to the last
// parent given; Child keys seen before any Parent are dropped.
bool dbReadRelation(const char* name, uint32_t relation, RelationFileCallback callback)
{
    std::string currentParent;
    DbStreamSource source(name);
    KeyValueRecordReader reader;
    while (reader.readRecord(source) && !reader.record.empty()) {
        // Parent applies to every Child key of its record, whatever order the keys come in.
        auto parent = reader.record.find("Parent");
        if (parent != reader.record.end())
            currentParent = trimString(parent->second);
        for (const auto& [rawKey, rawValue] : reader.record) {
            std::string key = trimString(rawKey);
            if (key != "Child" || currentParent.empty())
                continue;
            for (const std::string& child : splitAtBlanks(trimString(rawValue)))
                if (callback)
                    callback(currentParent.c_str(), child.c_str(), relation);
        }
    }
    return true;
}
