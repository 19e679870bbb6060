#include "game/makedb/MakeDefaultDB.h"

#include "functional/framework/Log.h"
#include "game/makedb/DatabaseDefinition.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/LineTables.h"
#include "game/makedb/PriceTables.h"
#include "game/makedb/TextTables.h"
#include "game/session/RecordFields.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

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

constexpr NeededIndex neededIndexes[] = {{"Props.Type", "UnitProperties", 24}, {"Types.Name", "UnitTypes", 0}};

const char* tableName(DataBase& database, uint32_t table)
{
    const TABLE_DESC* desc = database.getTableDesc(table);
    return desc ? desc->name : "?";
}

bool checkSchema(DataBase& database)
{
    for (const NeededTable& table : neededTables) {
        const TABLE_DESC* desc = database.getTableDesc(database.getTableId(table.name));
        if (!desc) {
            logPrintf("4000 .makedb: The database definition has no table %s.\n", table.name);
            return false;
        }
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
    std::vector<uint8_t> block(database.getTableDesc(table)->dataSize, 0);
    for (uint32_t n = 1; n <= 9; ++n) {
        std::memcpy(block.data(), &n, sizeof n);
        database.setRecordData(database.newRecord(table), block.data());
    }
}

// Tribes and properties go under the first party of their party type id.
void linkParties(DataBase& database)
{
    std::map<uint16_t, RecordHandle> parties;
    const uint32_t partyTable = database.getTableId("Parties");
    for (RecordHandle row = database.firstRecord(partyTable); row != 0; row = database.nextChild(row, 0))
        parties.emplace(readField(database.getRecordData(row), Fields::Parties::PartyType), row);

    const uint32_t party2Tribe = database.getRelationId("Party2Tribe");
    const uint32_t tribeTable = database.getTableId("Tribes");
    for (RecordHandle row = database.firstRecord(tribeTable); row != 0; row = database.nextChild(row, 0)) {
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

void fill(DataBase& db)
{
    DataBase* built = &db;
    auto table = [&db](const char* name) { return db.getTableId(name); };
    auto relation = [&db](const char* name) { return db.getRelationId(name); };

    dbReadTable("text:gamedata.db", built, table("GameData"));
    dbReadTable("text:unitproperties.db", built, table("UnitProperties"));
    dbReadTable("text:unittypes.db", built, table("UnitTypes"));
    dbReadTable("text:parties.db", built, table("Parties"));
    dbReadTable("text:tribes.db", built, table("Tribes"));
    dbReadRelatedTable("text:canconstruct.db", table("CanConstruct"), dbLinkCanConstruct);
    dbReadRelatedTable("text:cancarry.db", table("CanCarry"), dbLinkCanCarry);
    dbReadRelatedTable("text:livingplaces.db", table("LivingPlaces"), dbLinkLivingPlace);
    dbReadTable("text:guilds.db", built, table("GuildTemplates"));
    dbReadTable("text:activities.db", built, table("Activities"));
    dbReadRelatedTable("text:guild2activity.db", table("GuildActivities"), dbLinkGuildActivity);
    dbReadTable("text:terraintypes.db", built, table("Terrain"));
    dbReadTable("text:knighttemplates.db", built, table("KnightTemplates"));
    dbReadRelatedTable("text:supertypes.db", table("Supertypes"), dbLinkSupertype);
    createLivingStates(db);
    dbReadRequirements("text:requirements.db");
    dbReadFood("text:food.db");
    dbReadEvents("text:events.db");
    dbReadRelation("text:employer.rel", relation("_employer2employee"), dbLinkEmployer);
    dbReadRelation("text:guild2property.rel", 0, dbLinkGuildProperty);
    dbReadRelation("text:activity2property.rel", 0, dbLinkActivityUnitType);
    dbReadRelation("text:provide.rel", relation("provide"), dbLinkProperties);
    dbReadRelation("text:bullet2knight.rel", relation("bullet2knight"), dbLinkProperties);
    dbReadRelation("text:terrain2property.rel", 0, dbLinkTerrainProperty);
    dbReadRelation("text:property2harvester.rel", relation("property2harvester"), dbLinkProperties);
    dbReadRelation("text:type2property.rel", relation("unitType2property"), dbLinkTypeProperty);
    dbReadTable("text:dmaps.db", built, table("DedicationMap"));
    dbReadRelation("text:player2dmap.rel", relation("player2dMap"), dbIgnoreLink);
    dbReadTradePrices("text:tradeprices.db", 1);
    dbReadPriceDevelopment(built, table("PriceDev"));
    linkParties(db);
}

} // namespace

std::span<const NeededRelation> makeDbRelations() { return neededRelations; }

bool makeDefaultDB(DataBase** out)
{
    DataBase* built = nullptr;
    if (!out || !readDatabaseDefinition("daba:zk3MainDatabase", &built))
        return false;
    std::unique_ptr<DataBase> owner(built);
    if (!checkSchema(*built))
        return false;
    theDatabase = built;
    try {
        fill(*built);
    } catch (...) {
        // The partly built database goes with the exception; theDatabase must not outlive it.
        theDatabase = nullptr;
        throw;
    }
    *out = owner.release();
    return true;
}
