// The commands that end the editor or the program, and those that exist only
// as names; they need nothing but the Game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Written by the mission-goal code; read by "current-player".
extern uint8_t consoleCurrentPlayer;

std::string cmdCurrentPlayer(std::vector<std::string>& arguments);
std::string cmdQuit(std::vector<std::string>& arguments);
std::string cmdShutdown(std::vector<std::string>& arguments);
std::string cmdExit(std::vector<std::string>& arguments);
std::string cmdHost(std::vector<std::string>& arguments);
std::string cmdJoin(std::vector<std::string>& arguments);
std::string cmdWonder(std::vector<std::string>& arguments);
std::string cmdCheatme(std::vector<std::string>& arguments);
