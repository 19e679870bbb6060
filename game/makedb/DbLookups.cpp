/*
 * Finds rows of theDatabase by name or number and links rows under relations given by name or id.
 * Property and unit-type lookups build a zero-filled key image for an index. Parties and the other
 * named tables are scanned row by row through nextChild(row, 0). Each dbLink wrapper pairs the
 * resolvers with the relation names its table needs. dbLinkChild keeps a row's first parent and
 * logs any later one. Every function returns 0 or does nothing when theDatabase is null or a name
 * or id is missing.
 */
#include "game/makedb/DbLookups.h"

#include "functional/framework/Log.h"
#include "game/session/RecordFields.h"

#include <cstring>

// Shared by every function here; while it is null, lookups give 0 and links do nothing.
DataBase* theDatabase = nullptr;

namespace {

// Key images: the property type text sits at data offset 24, the unit type
// name at 0; both images leave room for the terminating NUL.
constexpr size_t propertyKeyOffset = Fields::UnitProperties::Name.info.offset;
// The longest property and unit-type names that a key image can hold. propertyNameField is the
// number of bytes compared between copies in dbLinkTypeProperty.
constexpr size_t propertyNameMax = 55;
constexpr size_t propertyNameField = 16;
constexpr size_t unitTypeNameMax = 23;

using Resolver = RecordHandle (*)(const char*);

RecordHandle findGuildTemplate(const char* name) { return dbFindRowByName("GuildTemplates", name); }
RecordHandle findActivity(const char* name) { return dbFindRowByName("Activities", name); }
RecordHandle findTerrain(const char* name) { return dbFindRowByName("Terrain", name); }

// row is the record being linked. Each named side is handled on its own: a null name skips that
// side, and a resolver or relation id of 0 makes dbLinkChild do nothing.
void linkRelatedRow(const char* parentName, const char* childName, RecordHandle row, Resolver findParent,
                    const char* parentRelation, Resolver findChild, const char* childRelation)
{
    if (!theDatabase || row == 0)
        return;
    if (parentName)
        dbLinkChild(theDatabase->getRelationId(parentRelation), findParent(parentName), row);
    if (childName)
        dbLinkChild(theDatabase->getRelationId(childRelation), findChild(childName), row);
}

void linkNamedRows(const char* parentName, const char* childName, uint32_t relation, Resolver findParent,
                   Resolver findChild)
{
    if (!theDatabase || !parentName || !childName || relation == 0)
        return;
    RecordHandle parent = findParent(parentName);
    // The child lookup is not checked here, because dbLinkChild ignores a child of 0.
    if (parent == 0)
        return;
    dbLinkChild(relation, parent, findChild(childName));
}

} // namespace

RecordHandle dbFindProperty(const char* name)
{
    if (!theDatabase || !name)
        return 0;
    size_t length = std::strlen(name);
    if (length > propertyNameMax)
        return 0;
    uint32_t index = theDatabase->getIndexId("Props.Type");
    if (index == 0)
        return 0;
    // Only the name's place in the key image is filled; the rest stays zero. For example, "Wood"
    // fills four bytes at propertyKeyOffset, followed by zeros.
    char key[propertyKeyOffset + propertyNameMax + 1] = {};
    std::memcpy(key + propertyKeyOffset, name, length);
    return theDatabase->findByStringKey(index, key);
}

RecordHandle dbFindUnitType(const char* name)
{
    if (!theDatabase || !name)
        return 0;
    size_t length = std::strlen(name);
    if (length > unitTypeNameMax)
        return 0;
    uint32_t index = theDatabase->getIndexId("Types.Name");
    if (index == 0)
        return 0;
    // The name starts at byte 0, and the zero fill supplies its NUL.
    char key[unitTypeNameMax + 1] = {};
    std::memcpy(key, name, length);
    return theDatabase->findByString(index, key);
}

RecordHandle dbFindParty(uint32_t number)
{
    if (!theDatabase)
        return 0;
    uint32_t table = theDatabase->getTableId("Parties");
    const TABLE_DESC* desc = theDatabase->getTableDesc(table);
    // The party type is read from the record, so records shorter than 4 bytes are not searched.
    // The first row that matches wins.
    if (!desc || desc->dataSize < 4)
        return 0;
    for (RecordHandle row = theDatabase->firstRecord(table); row != 0; row = theDatabase->nextChild(row, 0)) {
        if (readField(theDatabase->getRecordData(row), Fields::Parties::PartyType) == number)
            return row;
    }
    return 0;
}

RecordHandle dbFindRowByName(const char* tableName, const char* name)
{
    if (!theDatabase || !name)
        return 0;
    uint32_t table = theDatabase->getTableId(tableName);
    const TABLE_DESC* desc = theDatabase->getTableDesc(table);
    if (!desc)
        return 0;
    size_t length = std::strlen(name);
    // The name and its NUL must lie inside the record.
    if (length >= desc->dataSize)
        return 0;
    for (RecordHandle row = theDatabase->firstRecord(table); row != 0; row = theDatabase->nextChild(row, 0)) {
        const char* data = static_cast<const char*>(theDatabase->getRecordData(row));
        // The NUL is compared too, so "Forest" does not match a row named "Forest2".
        if (std::memcmp(data, name, length + 1) == 0)
            return row;
    }
    return 0;
}

void dbLinkChild(uint32_t relation, RecordHandle parent, RecordHandle child)
{
    if (!theDatabase || relation == 0 || parent == 0 || child == 0)
        return;
    // A row that already has a parent in this relation keeps it; %.16s caps the printed relation
    // name at 16 characters.
    if (theDatabase->getParent(child, relation) != 0) {
        const RELATION_DESC* desc = theDatabase->getRelationDesc(relation);
        logPrintf("4000 .makedb: A row named twice in relation %.16s keeps its first parent.\n",
                  desc ? desc->name : "?");
        return;
    }
    theDatabase->link(relation, parent, child);
}

void dbLinkCanConstruct(const char* parentName, const char* childName, RecordHandle row)
{
    linkRelatedRow(parentName, childName, row, dbFindUnitType, "who2canConstruct", dbFindUnitType,
                   "what2canConstruct");
}

void dbLinkCanCarry(const char* parentName, const char* childName, RecordHandle row)
{
    linkRelatedRow(parentName, childName, row, dbFindProperty, "who2canCarry", dbFindProperty, "what2canCarry");
}

void dbLinkLivingPlace(const char* parentName, const char* childName, RecordHandle row)
{
    linkRelatedRow(parentName, childName, row, dbFindUnitType, "where2livingplace", dbFindUnitType,
                   "who2livingplace");
}

void dbLinkGuildActivity(const char* parentName, const char* childName, RecordHandle row)
{
    linkRelatedRow(parentName, childName, row, findGuildTemplate, "gTemplate2gActivity", findActivity,
                   "activity2guildActivity");
}

void dbLinkSupertype(const char* parentName, const char* childName, RecordHandle row)
{
    linkRelatedRow(parentName, childName, row, dbFindUnitType, "superType2type", dbFindUnitType,
                   "type2superType");
}

// Employer and plain property links use the relation id they are given. The guild, activity and
// terrain linkers ignore theirs and look the relation up by name.
void dbLinkEmployer(const char* parentName, const char* childName, uint32_t relation)
{
    linkNamedRows(parentName, childName, relation, dbFindUnitType, dbFindUnitType);
}

void dbLinkGuildProperty(const char* parentName, const char* childName, uint32_t)
{
    if (theDatabase)
        linkNamedRows(parentName, childName, theDatabase->getRelationId("guild2property"), findGuildTemplate,
                      dbFindProperty);
}

void dbLinkActivityUnitType(const char* parentName, const char* childName, uint32_t)
{
    if (theDatabase)
        linkNamedRows(parentName, childName, theDatabase->getRelationId("activity2unitType"), findActivity,
                      dbFindUnitType);
}

void dbLinkProperties(const char* parentName, const char* childName, uint32_t relation)
{
    linkNamedRows(parentName, childName, relation, dbFindProperty, dbFindProperty);
}

void dbLinkTerrainProperty(const char* parentName, const char* childName, uint32_t)
{
    if (theDatabase)
        linkNamedRows(parentName, childName, theDatabase->getRelationId("terrain2property"), findTerrain,
                      dbFindProperty);
}

void dbLinkTypeProperty(const char* parentName, const char* childName, uint32_t relation)
{
    if (!theDatabase || !parentName || !childName || relation == 0)
        return;
    RecordHandle parent = dbFindUnitType(parentName);
    RecordHandle child = dbFindProperty(childName);
    if (parent == 0 || child == 0)
        return;
    // The party copies of a wall piece or gate share one name, so the name is
    // given once per copy and each naming takes the next copy not yet linked.
    const uint32_t index = theDatabase->getIndexId("Props.Type");
    auto nameOf = [](RecordHandle row) {
        return static_cast<const char*>(theDatabase->getRecordData(row)) + propertyKeyOffset;
    };
    RecordHandle candidate = child;
    // This walks the index from the first match through rows that share its first 16 name bytes,
    // and stops at the first one without a parent. For example, with copies A, B and C of "Gate",
    // the second naming links B. A fourth naming finds none, falls back to A, and dbLinkChild logs
    // it.
    while (candidate != 0 && theDatabase->getParent(candidate, relation) != 0) {
        candidate = theDatabase->nextInIndex(index, candidate);
        if (candidate != 0 && std::strncmp(nameOf(candidate), nameOf(child), propertyNameField) != 0)
            candidate = 0;
    }
    dbLinkChild(relation, parent, candidate != 0 ? candidate : child);
}

// Has the same signature as the id-taking linkers and leaves the database unchanged.
void dbIgnoreLink(const char*, const char*, uint32_t) {}
