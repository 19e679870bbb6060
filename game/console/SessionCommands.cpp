/*
 * Commands that leave editor states through the Game's state stack, plus four that do nothing and
 * answer the empty text, so a line calling them adds nothing to its answer.
 */
#include "game/console/SessionCommands.h"

#include "functional/framework/Game.h"
#include "game/main/MouseCursor.h"

// An empty stack (a second quit in one line) changes nothing.
std::string cmdQuit(std::vector<std::string>&)
{
    if (theGame && !theGame->getStateStack().empty()) {
        theGame->shiftGameState();
        centerMouseCursor();
    }
    return std::string();
}

// Shutdown performs exactly the same action as quit.
std::string cmdShutdown(std::vector<std::string>& arguments) { return cmdQuit(arguments); }

std::string cmdExit(std::vector<std::string>&)
{
    if (theGame)
        theGame->popLeftGameStates();
    return std::string();
}

std::string cmdHost(std::vector<std::string>&) { return std::string(); }
std::string cmdJoin(std::vector<std::string>&) { return std::string(); }
std::string cmdWonder(std::vector<std::string>&) { return std::string(); }
std::string cmdCheatme(std::vector<std::string>&) { return std::string(); }
