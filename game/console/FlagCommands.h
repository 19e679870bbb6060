// The console commands "enable", "disable" and "toggle", which switch the
// display and behaviour switches by name.
#pragma once

#include <string>
#include <vector>

void showFlagHelp();

std::string cmdEnable(std::vector<std::string>& arguments);
std::string cmdDisable(std::vector<std::string>& arguments);
std::string cmdToggle(std::vector<std::string>& arguments);
