#include "game/console/RegisterCommands.h"

#include "game/console/CommandMap.h"
#include "game/console/ConsoleFlags.h"
#include "game/console/MapCommands.h"
#include "game/console/Operators.h"
#include "game/console/PrintCommands.h"
#include "game/console/SessionCommands.h"
#include "game/console/StartupCommands.h"
#include "game/mapview/MapViewHooks.h"

const char* const defaultFlagLine =
    "disable (Occupation)enable (MapLayer)enable (ObjectLayer)enable (AutoValidate)disable (ShowActive)";

// In the table's order. The goal commands join it with the operations they
// run on.
const RegisteredCommand registeredCommands[] = {
    {"enable", cmdEnable},
    {"disable", cmdDisable},
    {"toggle", cmdToggle},
    {"exit", cmdExit},
    {"print", cmdPrint},
    {"print-selection", cmdPrintSelection},
    {"cheatme", cmdCheatme},
    {"current-player", cmdCurrentPlayer},
    {"set-menu-player", cmdSetMenuPlayer},
    {"and", cmdAnd},
    {"or", cmdOr},
    {"xor", cmdXor},
    {"less", cmdLess},
    {"less-equals", cmdLessEquals},
    {"greater", cmdGreater},
    {"greater-equals", cmdGreaterEquals},
    {"equals", cmdEquals},
    {"differs", cmdDiffers},
    {"set-fow", cmdSetFow},
    {"host", cmdHost},
    {"join", cmdJoin},
    {"local", cmdLocal},
    {"init", cmdInit},
    {"start", cmdStart},
    {"quit", cmdQuit},
    {"shutdown", cmdShutdown},
    {"clear-map", cmdClearMap},
    {"flatten-map", cmdFlattenMap},
    {"unflatten-map", cmdUnflattenMap},
    {"validate-map", cmdValidateMap},
    {"set-lod", cmdSetLod},
    {"start-host", cmdStartHost},
    {"wonder", cmdWonder},
    {"check-map", cmdCheckMap},
    {"is-savegame-valid", cmdIsSavegameValid},
    {"check-order", cmdCheckOrder},
    {"check-walls", cmdCheckWalls},
    {nullptr, nullptr},
};

void registerCommands()
{
    for (const RegisteredCommand* row = registeredCommands; row->name; ++row)
        registerCommand(row->name, row->function);
    evaluateCommand(defaultFlagLine);
}
