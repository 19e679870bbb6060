// The test commands that combine truth texts and compare integers or texts.
// They read no game state, so they work with or without a game session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The one integer reading of the command language: leading blank, tab, line
// feed, vertical tab, form feed and carriage return skipped, an optional
// sign, then decimal digits up to the first other character, accumulated
// modulo 2^32 and taken as signed. A text without a digit reads as 0.
int32_t readCommandInt(const std::string& text);

std::string cmdAnd(std::vector<std::string>& arguments);
std::string cmdOr(std::vector<std::string>& arguments);
std::string cmdXor(std::vector<std::string>& arguments);
// The six comparisons answer "0" when fewer than two arguments arrive, so that
// a goal with a missing side is never fulfilled.
std::string cmdLess(std::vector<std::string>& arguments);
std::string cmdLessEquals(std::vector<std::string>& arguments);
std::string cmdGreater(std::vector<std::string>& arguments);
std::string cmdGreaterEquals(std::vector<std::string>& arguments);
std::string cmdEquals(std::vector<std::string>& arguments);
std::string cmdDiffers(std::vector<std::string>& arguments);
