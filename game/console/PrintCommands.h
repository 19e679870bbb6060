// "print" and "print-selection" show texts to the user in the "Console Print"
// box; "set-menu-player" sets the session's menu player.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Shows the text of "print"; the platform's box by default. Tests read the text here.
using ConsolePrintBox = std::function<void(const std::string& text)>;
void setConsolePrintBox(ConsolePrintBox box);

std::string cmdPrint(std::vector<std::string>& arguments);
std::string cmdPrintSelection(std::vector<std::string>& arguments);
std::string cmdSetMenuPlayer(std::vector<std::string>& arguments);
