/*
 * Base archive that finds nothing: every request returns null.
 */
#include "functional/fs/FSArchive.h"

FSFile* FSArchive::open(const char*) { return nullptr; }
FSFile* FSArchive::create(const char*) { return nullptr; }
FSDirectory* FSArchive::makeSnapshot(const char*, int32_t) { return nullptr; }
