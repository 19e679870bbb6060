// The command language: one process-wide map from command name to function,
// and the evaluator of command lines made of calls such as name(arg, ...).
#pragma once

#include "game/core/SharedConstants.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One command: takes the evaluated argument texts and answers a text.
using CommandFunction = std::string (*)(std::vector<std::string>& arguments);
using CommandMap = std::map<std::string, CommandFunction>;

// The one map; exists, empty, before the program entry runs.
CommandMap& theCommandMap();

// Written by the mission-goal code; read by the command "current-player",
// which the goals' parameters call too.
extern uint8_t consoleCurrentPlayer;
std::string cmdCurrentPlayer(std::vector<std::string>& arguments);

// A name already present keeps its first function.
void registerCommand(const char* name, CommandFunction function);
// The empty text when no command bears exactly this name.
std::string callCommand(const std::string& name, std::vector<std::string>& arguments);
// Runs the calls of the line left to right and joins their answers; a line
// without a call answers its own text trimmed of blanks and tabs.
std::string evaluateCommand(const std::string& line);
// The entry every caller runs a line through: the answer of evaluateCommand.
std::string executeCommand(const std::string& line);

// Base 10 signed; any other base converts the value as unsigned, digits above 9 in lower case.
std::string intToString(int32_t value, int base);

// Nested calls deeper than this answer the empty text, so that a typed line
// cannot exhaust the stack.
constexpr int MAX_COMMAND_NESTING = 64;
