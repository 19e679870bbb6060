// Builds file names from a pattern: "\0".."\9" insert an argument, "\\" a
// backslash, "\{d:FROM:TO}" argument d with characters translated.
#pragma once

#include <cstddef>

// Writes at most outSize bytes including the terminator; a digit naming no
// argument inserts nothing. False when the result had to be cut.
bool formatName(char* out, size_t outSize, const char* pattern, const char* const* arguments, size_t argumentCount);
