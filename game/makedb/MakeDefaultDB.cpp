/*
 * Builds the default game database from the text files of the archives. makeDefaultDB reads the
 * definition, lets checkSchema confirm that every table, relation and index the loaders rely on
 * exists with the needed record sizes, link ends and key offsets, and only then points theDatabase
 * at the new database and runs the build steps in list order. Each step fills a table, a related
 * table or a relation from one file, or derives rows without a file; later files name rows of
 * earlier ones, so the order of buildSteps matters. The final step hangs tribes and properties
 * under their parties by party type.
 */
#include "game/makedb/MakeDefaultDB.h"

#include "functional/framework/Log.h"
#include "game/makedb/DatabaseDefinition.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/LineTables.h"
#include "game/makedb/PriceTables.h"
#include "game/makedb/TextTables.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

// A table the build needs; a minimumSize of 0 only demands that the table exists.
struct NeededTable {
    const char* name;
    uint32_t minimumSize; // bytes the loaders read or write in each row
};

// Sizes follow the fixed data offsets the loaders use: the property price
// (16, 8 bytes), type text (24) and party (66); the unit type id (16, 2 bytes);
// the party numbers of parties (2) and tribes (4); the 24 factors from 96.
constexpr NeededTable neededTables[] = {
    {"GameData", 0},        {"UnitProperties", 67}, {"UnitTypes", 18},      {"Parties", 4},
    {"Tribes", 6},          {"CanConstruct", 0},    {"CanCarry", 0},        {"LivingPlaces", 0},
    {"GuildTemplates", 0},  {"Activities", 0},      {"GuildActivities", 0}, {"Terrain", 0},
    {"KnightTemplates", 0}, {"Supertypes", 0},      {"LivingStates", 4},    {"Requirements", 4},
    {"Food", 3},            {"Events", 6},          {"DedicationMap", 0},   {"PriceDev", 192},
};

// The loaders link rows of these tables at the relation's link offsets, which
// only rows of those tables have room for; a null table is never linked.
constexpr NeededRelation neededRelations[] = {
    {"who2canConstruct", "UnitTypes", "CanConstruct"},
    {"what2canConstruct", "UnitTypes", "CanConstruct"},
    {"who2canCarry", "UnitProperties", "CanCarry"},
    {"what2canCarry", "UnitProperties", "CanCarry"},
    {"where2livingplace", "UnitTypes", "LivingPlaces"},
    {"who2livingplace", "UnitTypes", "LivingPlaces"},
    {"gTemplate2gActivity", "GuildTemplates", "GuildActivities"},
    {"activity2guildActivity", "Activities", "GuildActivities"},
    {"superType2type", "UnitTypes", "Supertypes"},
    {"type2superType", "UnitTypes", "Supertypes"},
    {"who2requirements", "UnitProperties", "Requirements"},
    {"what2requirements", "UnitProperties", "Requirements"},
    {"party2food", "Parties", "Food"},
    {"unitType2food", "UnitTypes", "Food"},
    {"party2event", "Parties", "Events"},
    {"_employer2employee", "UnitTypes", "UnitTypes"},
    {"guild2property", "GuildTemplates", "UnitProperties"},
    {"activity2unitType", "Activities", "UnitTypes"},
    {"provide", "UnitProperties", "UnitProperties"},
    {"bullet2knight", "UnitProperties", "UnitProperties"},
    {"terrain2property", "Terrain", "UnitProperties"},
    {"property2harvester", "UnitProperties", "UnitProperties"},
    {"unitType2property", "UnitTypes", "UnitProperties"},
    {"player2dMap", nullptr, nullptr},
    {"Party2Tribe", "Parties", "Tribes"},
    {"Party2Property", "Parties", "UnitProperties"},
};

// The lookups search these text keys at fixed data offsets.
struct NeededIndex {
    const char* name;
    const char* table;
    uint32_t keyOffset;
};

// checkSchema rejects either index when it covers another table, is not an FT_STRING key, or sits
// at another offset: property types at byte 24, unit type names at byte 0.
constexpr NeededIndex neededIndexes[] = {{"Props.Type", "UnitProperties", 24}, {"Types.Name", "UnitTypes", 0}};

const char* tableName(DataBase& database, uint32_t table)
{
    // Unknown ids print as "?" so the mismatch log line still has text to show.
    const TABLE_DESC* desc = database.getTableDesc(table);
    return desc ? desc->name : "?";
}

bool checkSchema(DataBase& database)
{
    // Checks stop at the first problem, so a run logs a single line for the first missing or
    // mismatched item and returns false.
    for (const NeededTable& table : neededTables) {
        const TABLE_DESC* desc = database.getTableDesc(database.getTableId(table.name));
        if (!desc) {
            logPrintf("4000 .makedb: The database definition has no table %s.\n", table.name);
            return false;
        }
        // E.g. UnitProperties records of 60 bytes fail here against the 67 needed for the party
        // byte at offset 66.
        if (desc->dataSize < table.minimumSize) {
            logPrintf("4000 .makedb: The table %s has records of %u bytes; at least %u are needed.\n", table.name,
                      desc->dataSize, table.minimumSize);
            return false;
        }
    }
    for (const NeededRelation& relation : neededRelations) {
        const RELATION_DESC* desc = database.getRelationDesc(database.getRelationId(relation.name));
        if (!desc) {
            logPrintf("4000 .makedb: The database definition has no relation %s.\n", relation.name);
            return false;
        }
        // An entry with a null parent, player2dMap here, is only checked for existence; the others
        // must join exactly the named parent and child tables.
        if (relation.parent && (desc->parentTable != database.getTableId(relation.parent)
                                || desc->childTable != database.getTableId(relation.child))) {
            logPrintf("4000 .makedb: The relation %s links %.16s to %.16s; it must link %s to %s.\n", relation.name,
                      tableName(database, desc->parentTable), tableName(database, desc->childTable), relation.parent,
                      relation.child);
            return false;
        }
    }
    for (const NeededIndex& index : neededIndexes) {
        const INDEX_DESC* desc = database.getIndexDesc(database.getIndexId(index.name));
        if (!desc) {
            logPrintf("4000 .makedb: The database definition has no index %s.\n", index.name);
            return false;
        }
        if (desc->table != database.getTableId(index.table) || desc->keyField.type != FT_STRING
            || desc->keyField.offset != index.keyOffset) {
            logPrintf("4000 .makedb: The index %s must be a text index of %s at offset %u.\n", index.name,
                      index.table, index.keyOffset);
            return false;
        }
    }
    return true;
}

void createLivingStates(DataBase& database)
{
    const uint32_t table = database.getTableId("LivingStates");
    // Precondition: checkSchema has passed, so the table exists with at least 4 bytes per row; the
    // descriptor is used without a null test.
    std::vector<uint8_t> block(database.getTableDesc(table)->dataSize, 0);
    // Nine rows whose first four bytes hold 1 to 9 in native byte order, the rest of each record
    // zero; one block is reused and only its number changes.
    for (uint32_t n = 1; n <= 9; ++n) {
        std::memcpy(block.data(), &n, sizeof n);
        database.setRecordData(database.newRecord(table), block.data());
    }
}

// Tribes and properties go under the first party of their party type id.
void linkParties(DataBase& database)
{
    // emplace leaves an existing key alone, so with two parties of type 2 the earlier row in table
    // order takes every tribe and property of type 2.
    std::map<uint16_t, RecordHandle> parties;
    const uint32_t partyTable = database.getTableId("Parties");
    for (RecordHandle row = database.firstRecord(partyTable); row != 0; row = database.nextChild(row, 0))
        parties.emplace(readField(database.getRecordData(row), Fields::Parties::PartyType), row);

    const uint32_t party2Tribe = database.getRelationId("Party2Tribe");
    const uint32_t tribeTable = database.getTableId("Tribes");
    for (RecordHandle row = database.firstRecord(tribeTable); row != 0; row = database.nextChild(row, 0)) {
        // Tribes and properties whose party type matches no party row stay unlinked.
        auto party = parties.find(readField(database.getRecordData(row), Fields::Tribes::PartyType));
        if (party != parties.end())
            dbLinkChild(party2Tribe, party->second, row);
    }

    const uint32_t party2Property = database.getRelationId("Party2Property");
    const uint32_t propertyTable = database.getTableId("UnitProperties");
    for (RecordHandle row = database.firstRecord(propertyTable); row != 0; row = database.nextChild(row, 0)) {
        auto party = parties.find(readField(database.getRecordData(row), Fields::UnitProperties::PartyType));
        if (party != parties.end())
            dbLinkChild(party2Property, party->second, row);
    }
}

// Shorthands the build steps below use to look up ids by name.
uint32_t table(DataBase& db, const char* name) { return db.getTableId(name); }
uint32_t relation(DataBase& db, const char* name) { return db.getRelationId(name); }

// Each text file's reader, in the order the build runs them: later files
// link rows of earlier ones by name.
const DbBuildStep buildSteps[] = {
    {"text:gamedata.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "GameData")); }},
    {"text:unitproperties.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "UnitProperties")); }},
    {"text:unittypes.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "UnitTypes")); }},
    {"text:parties.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "Parties")); }},
    {"text:tribes.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "Tribes")); }},
    {"text:canconstruct.db",
     [](DataBase& db, const char* f) { dbReadRelatedTable(f, table(db, "CanConstruct"), dbLinkCanConstruct); }},
    {"text:cancarry.db", [](DataBase& db, const char* f) { dbReadRelatedTable(f, table(db, "CanCarry"), dbLinkCanCarry); }},
    {"text:livingplaces.db",
     [](DataBase& db, const char* f) { dbReadRelatedTable(f, table(db, "LivingPlaces"), dbLinkLivingPlace); }},
    {"text:guilds.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "GuildTemplates")); }},
    {"text:activities.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "Activities")); }},
    {"text:guild2activity.db",
     [](DataBase& db, const char* f) { dbReadRelatedTable(f, table(db, "GuildActivities"), dbLinkGuildActivity); }},
    {"text:terraintypes.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "Terrain")); }},
    {"text:knighttemplates.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "KnightTemplates")); }},
    {"text:supertypes.db", [](DataBase& db, const char* f) { dbReadRelatedTable(f, table(db, "Supertypes"), dbLinkSupertype); }},
    {nullptr, [](DataBase& db, const char*) { createLivingStates(db); }},
    {"text:requirements.db", [](DataBase&, const char* f) { dbReadRequirements(f); }},
    {"text:food.db", [](DataBase&, const char* f) { dbReadFood(f); }},
    {"text:events.db", [](DataBase&, const char* f) { dbReadEvents(f); }},
    {"text:employer.rel", [](DataBase& db, const char* f) { dbReadRelation(f, relation(db, "_employer2employee"), dbLinkEmployer); }},
    {"text:guild2property.rel", [](DataBase&, const char* f) { dbReadRelation(f, 0, dbLinkGuildProperty); }},
    {"text:activity2property.rel", [](DataBase&, const char* f) { dbReadRelation(f, 0, dbLinkActivityUnitType); }},
    {"text:provide.rel", [](DataBase& db, const char* f) { dbReadRelation(f, relation(db, "provide"), dbLinkProperties); }},
    {"text:bullet2knight.rel",
     [](DataBase& db, const char* f) { dbReadRelation(f, relation(db, "bullet2knight"), dbLinkProperties); }},
    {"text:terrain2property.rel", [](DataBase&, const char* f) { dbReadRelation(f, 0, dbLinkTerrainProperty); }},
    {"text:property2harvester.rel",
     [](DataBase& db, const char* f) { dbReadRelation(f, relation(db, "property2harvester"), dbLinkProperties); }},
    {"text:type2property.rel",
     [](DataBase& db, const char* f) { dbReadRelation(f, relation(db, "unitType2property"), dbLinkTypeProperty); }},
    {"text:dmaps.db", [](DataBase& db, const char* f) { dbReadTable(f, &db, table(db, "DedicationMap")); }},
    {"text:player2dmap.rel", [](DataBase& db, const char* f) { dbReadRelation(f, relation(db, "player2dMap"), dbIgnoreLink); }},
    {"text:tradeprices.db", [](DataBase&, const char* f) { dbReadTradePrices(f, 1); }},
    // Its reader names its file itself.
    {"text:pricedev.db", [](DataBase& db, const char*) { dbReadPriceDevelopment(&db, table(db, "PriceDev")); }},
    {nullptr, [](DataBase& db, const char*) { linkParties(db); }},
};

} // namespace

// The relation list that checkSchema validates, exposed to other code.
std::span<const NeededRelation> makeDbRelations() { return neededRelations; }

// Steps in run order; makeDefaultDB runs a prefix of this span for a given step count.
std::span<const DbBuildStep> makeDbSteps() { return buildSteps; }

bool makeDefaultDB(DataBase** out, size_t steps)
{
    DataBase* built = nullptr;
    // A null out or a definition that cannot be read fails before anything is built, leaving *out
    // and theDatabase untouched.
    if (!out || !readDatabaseDefinition("daba:zk3MainDatabase", &built))
        return false;
    // From here the unique_ptr frees the database on the early return and on any exception; only a
    // full run hands it to the caller.
    std::unique_ptr<DataBase> owner(built);
    // A schema failure returns false with the new database freed and theDatabase left as it was.
    if (!checkSchema(*built))
        return false;
    // Set before any step, since the lookups and link callbacks take no database argument and work
    // on theDatabase.
    theDatabase = built;
    try {
        // steps caps the run: 5 runs only the five plain table reads up to tribes.db, and any
        // value at or above the list length runs them all.
        for (const DbBuildStep& step : makeDbSteps().first(std::min(steps, makeDbSteps().size())))
            step.run(*built, step.file);
    } catch (...) {
        // The partly built database goes with the exception; theDatabase must not outlive it.
        theDatabase = nullptr;
        throw;
    }
    *out = owner.release();
    return true;
}
