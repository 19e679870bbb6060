#include "game/console/RegisterCommands.h"

#include "game/console/CommandMap.h"
#include "game/console/ConsoleFlags.h"
#include "game/console/SessionCommands.h"

const char* const defaultFlagLine =
    "disable (Occupation)enable (MapLayer)enable (ObjectLayer)enable (AutoValidate)disable (ShowActive)";

// The commands that work on a game session ("init", "local", "start-host",
// "start", ...) join this list with the session; until then their names
// answer the empty text like any unknown name.
void registerCommands()
{
    registerCommand("enable", cmdEnable);
    registerCommand("disable", cmdDisable);
    registerCommand("toggle", cmdToggle);
    registerCommand("current-player", cmdCurrentPlayer);
    registerCommand("quit", cmdQuit);
    registerCommand("shutdown", cmdShutdown);
    registerCommand("exit", cmdExit);
    registerCommand("host", cmdHost);
    registerCommand("join", cmdJoin);
    registerCommand("wonder", cmdWonder);
    registerCommand("cheatme", cmdCheatme);
    evaluateCommand(defaultFlagLine);
}
