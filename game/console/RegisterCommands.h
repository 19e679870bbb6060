// Fills the command map with the built-in commands, once at start-up.
#pragma once

// The flags every run starts from, switched through the commands themselves.
extern const char* const defaultFlagLine;

// Registers the commands, then evaluates the default flag line.
void registerCommands();
