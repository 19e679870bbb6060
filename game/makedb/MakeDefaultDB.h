// Builds the game's whole database: the schema from its definition file, then
// the rows and links from the game's text files in a fixed order.
#pragma once

#include "game/db/DataBase.h"

#include <cstddef>
#include <cstdint>
#include <span>

// A relation the build links rows by, and the tables it must join; no tables
// for one whose rows the build does not link.
struct NeededRelation {
    const char* name;
    const char* parent;
    const char* child;
};

// The relations the definition must hold.
std::span<const NeededRelation> makeDbRelations();

// One step of the build: the text file it reads (null for none) and the
// reader that puts it into the database, which is also theDatabase.
struct DbBuildStep {
    const char* file;
    void (*run)(DataBase& database, const char* file);
};
std::span<const DbBuildStep> makeDbSteps();

// True with the new database (owned by the caller) in out. False, out
// untouched, when the definition is missing or damaged or lacks a table,
// relation or index the build fills, or gives one of those tables too small
// a record; the log names the first such problem. With steps, only the
// first that many steps of the build are run.
bool makeDefaultDB(DataBase** out, size_t steps = SIZE_MAX);
