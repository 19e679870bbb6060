// Readers of the key-value table files: plain tables, related tables whose
// rows are linked under two owners, and relation files that link rows by name.
#pragma once

#include "game/makedb/DbLookups.h"

#include <cstdint>

// Fills the table with one row per record of the file. False only for a table
// id the database does not have; a missing file leaves the table empty.
bool dbReadTable(const char* name, DataBase* database, uint32_t table);

// Like dbReadTable on theDatabase, with the keys "PK" and "FK" naming the
// owners; every stored row is handed to the callback.
bool dbReadRelatedTable(const char* name, uint32_t table, RelatedTableCallback callback);

// Hands every (Parent, Child) pair of the file to the callback.
bool dbReadRelation(const char* name, uint32_t relation, RelationFileCallback callback);
