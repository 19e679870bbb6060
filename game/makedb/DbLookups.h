// The database being built, the name lookups every loader of the build uses,
// and the callbacks that link rows named in related tables and relation files.
#pragma once

#include "game/db/DataBase.h"

#include <cstdint>

// The database the build works on; still set to the last one built afterwards.
extern DataBase* theDatabase;

// Called for every row a related table stores: the first owner's name, the
// second owner's name or null, and the new row.
using RelatedTableCallback = void (*)(const char* parentName, const char* childName, RecordHandle row);
// Called for every pair of names in a relation file, with the relation id the
// reader was given.
using RelationFileCallback = void (*)(const char* parentName, const char* childName, uint32_t relation);

// Exact, case-sensitive lookups; 0 when nothing matches, also for names longer
// than the stored fields can hold.
RecordHandle dbFindProperty(const char* name);
RecordHandle dbFindUnitType(const char* name);
// The first Parties row, in row order, carrying this party number.
RecordHandle dbFindParty(uint32_t number);
// The first row of the table, in row order, whose data starts with this text.
RecordHandle dbFindRowByName(const char* tableName, const char* name);

// Related tables: the row goes under the owner named first and under the one
// named second, each in its own relation.
void dbLinkCanConstruct(const char* parentName, const char* childName, RecordHandle row);
void dbLinkCanCarry(const char* parentName, const char* childName, RecordHandle row);
void dbLinkLivingPlace(const char* parentName, const char* childName, RecordHandle row);
void dbLinkGuildActivity(const char* parentName, const char* childName, RecordHandle row);
void dbLinkSupertype(const char* parentName, const char* childName, RecordHandle row);

// Relation files: the child row goes under the parent row.
void dbLinkEmployer(const char* parentName, const char* childName, uint32_t relation);
void dbLinkGuildProperty(const char* parentName, const char* childName, uint32_t relation);
void dbLinkActivityUnitType(const char* parentName, const char* childName, uint32_t relation);
void dbLinkProperties(const char* parentName, const char* childName, uint32_t relation);
void dbLinkTerrainProperty(const char* parentName, const char* childName, uint32_t relation);
void dbLinkTypeProperty(const char* parentName, const char* childName, uint32_t relation);
void dbIgnoreLink(const char* parentName, const char* childName, uint32_t relation);

// Links unless a side is 0; a child that already has a parent in the relation
// keeps it, and the second naming is logged.
void dbLinkChild(uint32_t relation, RecordHandle parent, RecordHandle child);
