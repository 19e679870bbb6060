/*
 * Defines the built-in command table and the flag line every run starts with. registerCommands
 * walks the table into the command map, then evaluates the flag line. That order matters: the line
 * only works once "enable" and "disable" are registered, because unknown names answer nothing.
 */
#include "game/console/RegisterCommands.h"

#include "game/console/FlagCommands.h"
#include "game/console/GoalCommands.h"
#include "game/console/MapCommands.h"
#include "game/console/Operators.h"
#include "game/console/PrintCommands.h"
#include "game/console/SessionCommands.h"
#include "game/console/StartupCommands.h"
#include "game/core/CommandMap.h"
#include "game/mapview/MapViewHooks.h"

// Five calls with no separator between them. The evaluator runs them left to right, disabling
// Occupation and ShowActive and enabling MapLayer, ObjectLayer and AutoValidate.
const char* const defaultFlagLine =
    "disable (Occupation)enable (MapLayer)enable (ObjectLayer)enable (AutoValidate)disable (ShowActive)";

// In the table's order.
const RegisteredCommand registeredCommands[] = {
    {"enable", cmdEnable},
    {"disable", cmdDisable},
    {"toggle", cmdToggle},
    {"exit", cmdExit},
    {"print", cmdPrint},
    {"print-selection", cmdPrintSelection},
    {"cheatme", cmdCheatme},
    {"count-employers", campCountEmployers},
    {"count-resources", campCountResources},
    {"count-units-of-type", campCountUnitsOfType},
    {"count-units-of-class", campCountUnitsOfClass},
    {"count-buildings", campCountBuildings},
    {"count-characters", campCountCharacters},
    {"is-unit-at-target", campIsUnitAtTarget},
    {"is-someone-at-target", campIsSomeoneAtTarget},
    {"diplomatic-state", campDiplomaticState},
    {"was-unit-destroyed", campWasUnitDestroyed},
    {"reached-techlvl", campReachedTechlevel},
    {"has-reached-day", campReachedDay},
    {"reached-day-x", campReachedDayX},
    {"destroy-opponent", campDestroyOpponent},
    {"has-invented", campHasInvented},
    {"count-char-total", campCountCharactersTotal},
    {"kill-all-units-of-type", campKillAllUnitsOfType},
    {"count-units-under-motivation", campCountUnitsUnderMotivation},
    {"count-units-above-motivation", campCountUnitsAboveMotivation},
    {"all-enemies-killed", allEnemiesKilled},
    {"current-player", cmdCurrentPlayer},
    {"count-families", campCountFamilies},
    {"count-inventions-of-TL", campCountInventedOfTL},
    {"donated", campDonated},
    {"destroyRobberFortress", campDestroyRobberFortress},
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
    // Stops at the closing null row. registerCommand keeps the first function for a name, so an
    // earlier row wins over any later row with the same name.
    for (const RegisteredCommand* row = registeredCommands; row->name; ++row)
        registerCommand(row->name, row->function);
    // Runs after every registration, so the flag commands exist when the line calls them.
    evaluateCommand(defaultFlagLine);
}
