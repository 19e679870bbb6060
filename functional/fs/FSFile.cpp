/*
 * Base file behaviour: nothing to read or write, no position, no clone.
 */
#include "functional/fs/FSFile.h"

int32_t FSFile::read(void*, int32_t) { return 0; }
int32_t FSFile::write(const void*, int32_t) { return 0; }
int32_t FSFile::seek(int32_t, int) { return -1; }
FSFile* FSFile::clone() { return nullptr; }
