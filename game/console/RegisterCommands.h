// Fills the command map with the built-in commands, once at start-up.
#pragma once

#include "game/core/CommandMap.h"

// The flags every run starts from, switched through the commands themselves.
extern const char* const defaultFlagLine;

struct RegisteredCommand {
    const char* name;
    CommandFunction function;
};
// The built-in commands in registration order, closed by a row of nulls.
extern const RegisteredCommand registeredCommands[];

// Registers the commands, then evaluates the default flag line.
void registerCommands();
