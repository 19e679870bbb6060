// The commands that end the editor or the program, and those that exist only
// as names; they need nothing but the Game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string cmdQuit(std::vector<std::string>& arguments);
std::string cmdShutdown(std::vector<std::string>& arguments);
std::string cmdExit(std::vector<std::string>& arguments);
std::string cmdHost(std::vector<std::string>& arguments);
std::string cmdJoin(std::vector<std::string>& arguments);
std::string cmdWonder(std::vector<std::string>& arguments);
std::string cmdCheatme(std::vector<std::string>& arguments);
