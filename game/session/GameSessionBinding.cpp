/*
 * Binds a GameSession to a loaded game database by name and checks that the database's definitions
 * match what the session reads. linkDatabase looks up every table, relation and index id from its
 * binding list. It then checks record sizes, the parent and child tables of selected relations,
 * and the table and key of selected indexes. Any problem zeroes all handles, sets bindingError and
 * returns false. On success it marks the session linked, loads unit graphics, registers name
 * syllables from party records and creates the resource, animal and robber players, reporting
 * progress in stage 1 for binding and stage 2 for graphics.
 */
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/ReadOnlyArena.h"
#include "game/session/NameGenerator.h"
#include "game/session/RecordFields.h"

#include <cstring>
#include <string>

namespace {

// Pairs a pointer to one uint32_t handle member with the database name that handle is looked up
// by.
template <typename Handles>
struct Binding {
    uint32_t Handles::*member;
    const char* name;
};

// SESSION_BIND_ROW uses the member's own spelling as its lookup name by stringizing it, while
// SESSION_BIND_INDEX takes the lookup name as a separate argument.
#define SESSION_BIND_ROW(member) {&Handles::member, #member},
#define SESSION_BIND_INDEX(member, name) {&Handles::member, name},

// The binding lists, in the order they are bound.
template <typename Handles>
struct BindingList;

template <>
struct BindingList<SessionTables> {
    using Handles = SessionTables;
    static constexpr Binding<Handles> rows[] = {SESSION_TABLES(SESSION_BIND_ROW)};
};

template <>
struct BindingList<SessionRelations> {
    using Handles = SessionRelations;
    static constexpr Binding<Handles> rows[] = {SESSION_RELATIONS(SESSION_BIND_ROW)};
};

template <>
struct BindingList<SessionIndexes> {
    using Handles = SessionIndexes;
    static constexpr Binding<Handles> rows[] = {SESSION_INDEXES(SESSION_BIND_INDEX)};
};

#undef SESSION_BIND_ROW
#undef SESSION_BIND_INDEX

// These counts pin each list's length, so adding or removing an entry in a SESSION_* list without
// updating the matching count fails the build.
static_assert(std::size(BindingList<SessionTables>::rows) == 43);
static_assert(std::size(BindingList<SessionRelations>::rows) == 78);
static_assert(std::size(BindingList<SessionIndexes>::rows) == 9);

// The relations whose records the session links and walks: a definition that
// ties them to other tables would have links written outside the records.
struct RelationShape {
    uint32_t SessionRelations::*relation;
    uint32_t SessionTables::*parent;
    uint32_t SessionTables::*child;
    const char* name;
};

// Each row names a relation handle and the table handles its parent and child must equal;
// linkDatabase checks them only after both tables and relations are bound.
constexpr RelationShape relationShapes[] = {
    {&SessionRelations::Player2Unit, &SessionTables::Players, &SessionTables::Units, "Player2Unit"},
    {&SessionRelations::Party2Tribe, &SessionTables::Parties, &SessionTables::Tribes, "Party2Tribe"},
    {&SessionRelations::player2tribe, &SessionTables::Players, &SessionTables::Tribes, "player2tribe"},
    {&SessionRelations::Property2Unit, &SessionTables::UnitProperties, &SessionTables::Units, "Property2Unit"},
    {&SessionRelations::family2unit, &SessionTables::Families, &SessionTables::Units, "family2unit"},
    {&SessionRelations::who2requirements, &SessionTables::UnitProperties, &SessionTables::Requirements,
     "who2requirements"},
    {&SessionRelations::what2requirements, &SessionTables::UnitProperties, &SessionTables::Requirements,
     "what2requirements"},
    {&SessionRelations::unitType2property, &SessionTables::UnitTypes, &SessionTables::UnitProperties,
     "unitType2property"},
    {&SessionRelations::superType2type, &SessionTables::UnitTypes, &SessionTables::Supertypes, "superType2type"},
    {&SessionRelations::type2superType, &SessionTables::UnitTypes, &SessionTables::Supertypes, "type2superType"},
    {&SessionRelations::player2lockedUnits, &SessionTables::Players, &SessionTables::LockedUnits,
     "player2lockedUnits"},
    {&SessionRelations::player2tradeState, &SessionTables::Players, &SessionTables::TradeStates,
     "player2tradeState"},
    {&SessionRelations::tPlayer2tradeState, &SessionTables::Players, &SessionTables::TradeStates,
     "tPlayer2tradeState"},
    {&SessionRelations::_unit2livingStatus, &SessionTables::Units, &SessionTables::LivingStatesCon,
     "_unit2livingStatus"},
    {&SessionRelations::_livingStatus2unit, &SessionTables::LivingStates, &SessionTables::LivingStatesCon,
     "_livingStatus2unit"},
};

// The indexes the session looks records up in, with their key fields.
struct IndexShape {
    uint32_t SessionIndexes::*index;
    uint32_t SessionTables::*table;
    FieldInfo key;
    uint32_t keyType;
};

// key supplies the expected field offset and, for the error text, its table and field name;
// keyType is compared with the index's key field type.
const IndexShape indexShapes[] = {
    {&SessionIndexes::Props_Type, &SessionTables::UnitProperties, Fields::UnitProperties::Name.info, FT_STRING},
    {&SessionIndexes::Types_Type, &SessionTables::UnitTypes, Fields::UnitTypes::Type.info, FT_INT16},
};

// Stores the lookup result for every row and treats zero as not found. It keeps going after a
// miss, so all missing names collect in one comma-separated string such as "table Units, relation
// Party2Tribe".
template <typename Handles, typename Lookup>
void bindAll(Handles& handles, std::string& missing, Lookup lookup, const char* kind)
{
    for (const Binding<Handles>& row : BindingList<Handles>::rows) {
        handles.*row.member = lookup(row.name);
        if (handles.*row.member == 0) {
            logPrintf("4000 .gamesession: The database has no %s %s.\n", kind, row.name);
            // The separator is added only before the second and later entries.
            missing += missing.empty() ? "" : ", ";
            missing += std::string(kind) + " " + row.name;
        }
    }
}

} // namespace

bool GameSession::linkDatabase()
{
    TraceScope scope("GameSession::linkDatabase");
    logPrintf("[linkDatabase] Linking GameSession with Database Definition...\n");
    // Reset first so a failed or repeated call never leaves the session marked linked or carrying
    // an earlier call's error.
    linked = false;
    bindingError.clear();
    if (!database) {
        bindingError = "There is no game database.";
        return false;
    }
    std::string problems;
    bindAll(tables, problems, [&](const char* n) { return database->getTableId(n); }, "table");
    reportLoadingProgress(1, 2, 5);
    bindAll(relations, problems, [&](const char* n) { return database->getRelationId(n); }, "relation");
    reportLoadingProgress(1, 3, 5);
    bindAll(indexes, problems, [&](const char* n) { return database->getIndexId(n); }, "index");
    reportLoadingProgress(1, 4, 5);

    auto addProblem = [&](const std::string& text) {
        logPrintf("4000 .gamesession: %s\n", text.c_str());
        problems += problems.empty() ? "" : ", ";
        problems += text;
    };
    // Rows whose descriptor is null are skipped here; only tables the database describes are
    // compared with the size the session needs.
    for (const Binding<SessionTables>& row : BindingList<SessionTables>::rows) {
        const TABLE_DESC* desc = database->getTableDesc(tables.*row.member);
        // The needed size is looked up by the table's name. A table whose records are shorter than
        // this is reported, because the session reads that many bytes from each record.
        const uint32_t needed = minimumRecordSize(row.name);
        if (desc && desc->dataSize < needed)
            addProblem(std::string("The table ") + row.name + " has records of " + std::to_string(desc->dataSize)
                       + " bytes; the session reads " + std::to_string(needed) + ".");
    }
    for (const RelationShape& shape : relationShapes) {
        const RELATION_DESC* desc = database->getRelationDesc(relations.*shape.relation);
        // Both ends must equal the session's own bound table ids; a relation matching on only one
        // end is still a problem.
        if (desc && (desc->parentTable != tables.*shape.parent || desc->childTable != tables.*shape.child))
            addProblem(std::string("The relation ") + shape.name + " links other tables than the session's.");
    }
    for (const IndexShape& shape : indexShapes) {
        const INDEX_DESC* desc = database->getIndexDesc(indexes.*shape.index);
        // The index must sit on the expected table, and its key field must have the expected
        // offset and type; the field's name is not compared.
        if (desc && (desc->table != tables.*shape.table || desc->keyField.offset != shape.key.offset
                     || desc->keyField.type != shape.keyType))
            addProblem(std::string("The index on ") + shape.key.table + "." + shape.key.name
                       + " has another table or key.");
    }
    // On any problem all three handle sets are zeroed so no partly bound handle stays in use, and
    // linked stays false.
    if (!problems.empty()) {
        bindingError = "The game database cannot be used: " + problems + ".";
        tables = {};
        relations = {};
        indexes = {};
        return false;
    }
    // linked is set before graphics and names are loaded, and both steps read records through the
    // handles bound above.
    linked = true;
    reportLoadingProgress(1, 5, 5);

    logPrintf("Link Unit-Types with their Gfx...\n");
    loadUnitGraphics();

    logPrintf("Initializing NameGenerator...\n");
    nameGenerator.clear();
    // Walks every Parties record via firstRecord and nextRecord until a null handle comes back.
    for (RecordHandle party = database->firstRecord(tables.Parties); party;
         party = database->nextRecord(tables.Parties, party)) {
        const void* data = getRecordData(party);
        const uint32_t partyType = readField(data, Fields::Parties::PartyType);
        for (uint32_t i = 0; i < std::size(Fields::Parties::SyllableRanges); ++i) {
            const auto& range = Fields::Parties::SyllableRanges[i];
            // The first three syllable ranges are registered with 1 and the rest with 2; each
            // range passes the two field values read from the party record.
            nameGenerator.registerSyllables(partyType, i < 3 ? 1 : 2,
                                            {readField(data, range[0]), readField(data, range[1])});
        }
    }

    // The resource player's name comes from string table entry 5400, while the other two players
    // get fixed names.
    newResourcePlayer(ResourcePlayer, loadTableString(5400));
    newResourcePlayer(AnimalPlayer, "Animal Player");
    newRobberPlayer(RobberPlayer, "Robber Player");
    return true;
}

void GameSession::loadUnitGraphics()
{
    // Stage 2 progress runs over n + 2 steps: one per UnitProperties record, then one for the flag
    // group and one for the fbhnen group. With 10 records the total is 12, the flag step is 11 and
    // the last step is 12.
    const uint32_t n = recordCount(tables.UnitProperties);
    reportLoadingProgress(2, 0, int(n + 2));
    // Graphics calls are made only when gfxMgr exists, but the loop still runs so the largest type
    // id and progress are always computed.
    if (gfxMgr)
        createReadOnlyArena();
    uint32_t largest = 0;
    uint32_t i = 0;
    for (RecordHandle props = database->firstRecord(tables.UnitProperties); props;
         props = database->nextRecord(tables.UnitProperties, props)) {
        const void* data = getRecordData(props);
        const std::string gfxName = readChars(data, Fields::UnitProperties::GfxName);
        // Records with an empty gfx name add no group and do not count toward the largest type id.
        if (!gfxName.empty()) {
            const uint32_t typeId = readField(data, Fields::UnitProperties::TypeId);
            largest = std::max(largest, typeId);
            // A type met again keeps the group of the first record.
            if (gfxMgr && !gfxMgr->getGroup(graphicsIdOfType(typeId)))
                gfxMgr->addGroupFromCache(gfxName.c_str(), typeId);
        }
        reportLoadingProgress(2, int(++i), int(n + 2));
    }
    // The flag gets the id one past the largest type id seen, so it differs from every type id
    // used here. For example, largest 57 gives flag 58.
    placingMarker.flagGraphicsId = largest + 1;
    if (gfxMgr)
        gfxMgr->addGroupFromCache("bv.flag", largest + 1);
    reportLoadingProgress(2, int(n + 1), int(n + 2));
    // This group is registered under id 0.
    if (gfxMgr)
        gfxMgr->addGroupFromCache("fbhnen", 0);
    reportLoadingProgress(2, int(n + 2), int(n + 2));
    // The arena is sealed only after every group has been added, closing the arena opened at the
    // start under the same gfxMgr check.
    if (gfxMgr)
        sealReadOnlyArena();
}
