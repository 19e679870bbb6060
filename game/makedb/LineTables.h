// Readers of the compact line tables of the database build: requirements as a
// matrix or as lists, food and events per party and slot.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Takes the text from the cursor up to the next separator (';', LF, CR, tab,
// blank). On a separator it moves one character on and answers false;
// otherwise it stores the token, steps over the separator that ended it and
// answers true.
bool dbNextToken(std::string_view line, size_t& cursor, std::string& token);

void dbReadRequirements(const char* name);
void dbReadFood(const char* name);
void dbReadEvents(const char* name);
