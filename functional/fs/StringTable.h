// The user-visible texts by 16-bit text id from the "stab:%08x" string-table
// entries, and the blank trimming shared by the text readers.
#pragma once

#include <string>

// The text of the id (only its low 16 bits count: entry id >> 4, text id & 15)
// in one shared buffer that the next call overwrites; never null. Id 0, a
// missing entry or a damaged one give the empty text.
const char* loadTableString(unsigned id);

// The text without blanks and tabs at either end; CR and LF stay.
std::string trimString(const std::string& text);
// target = trimString(text); target and text may be the same string.
void assignTrimmed(std::string& target, const std::string& text);
