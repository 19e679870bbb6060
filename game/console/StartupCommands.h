// The commands that bring the editor up ("init", "local", "start-host",
// "start") and the two that set process-wide display values ("set-fow",
// "set-lod"). Those needing a session change nothing without one.
#pragma once

#include <string>
#include <vector>

std::string cmdInit(std::vector<std::string>& arguments);
std::string cmdLocal(std::vector<std::string>& arguments);
std::string cmdStart(std::vector<std::string>& arguments);
std::string cmdStartHost(std::vector<std::string>& arguments);
std::string cmdSetFow(std::vector<std::string>& arguments);
// Stores only the levels 0 to 3 the graphics groups hold tables for.
std::string cmdSetLod(std::vector<std::string>& arguments);
