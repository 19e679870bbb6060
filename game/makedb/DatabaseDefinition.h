// Builds an empty DataBase from the binary definition file that names the
// database and declares its tables, fields, indexes and relations.
#pragma once

#include "game/db/DataBase.h"

// Chunk tags of the definition file.
constexpr uint32_t DABA_DATABASE = 0xDABA0001;
constexpr uint32_t DABA_TABLE = 0xDABA0002;
constexpr uint32_t DABA_RELATION = 0xDABA0003;

// Reads the resource and stores the new database (owned by the caller) in
// out. False, with one log line and out unchanged,
// when the resource is missing or damaged.
bool readDatabaseDefinition(const char* name, DataBase** out);
