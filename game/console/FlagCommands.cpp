/*
 * Runs the enable, disable and toggle console commands on the switches reached through findFlag
 * and flagHelpText from the core flags header. switchFlag looks up the single argument. It then
 * either logs the success text with the flag name and sets, clears or flips the switch, or shows
 * the help box and logs the failure text. Each command answers the empty text.
 */
#include "game/console/FlagCommands.h"

#include "functional/framework/Log.h"
#include "game/core/ConsoleFlags.h"
#include "game/state/IGMessageBoxView.h"
#include "game/ui/IGViewEnvironment.h"

// Without a root view or a user the box is written to the log instead.
void showFlagHelp()
{
    displayModalMessageBox(currentEnvironment, flagHelpText(), "Flag Help", 0, 0);
}

namespace {

enum class Switch { On, Off, Flip };

std::string switchFlag(std::vector<std::string>& arguments, Switch how, const char* success, const char* failure)
{
    const ConsoleFlag* row = findFlag(arguments);
    if (!row) {
        showFlagHelp();
        logPrintf("%s", failure);
        return std::string();
    }
    logPrintf(success, row->name);
    *row->flag = how == Switch::On ? true : how == Switch::Off ? false : !*row->flag;
    return std::string();
}

} // namespace

std::string cmdEnable(std::vector<std::string>& arguments)
{
    return switchFlag(arguments, Switch::On, "$CMD: enable %s\n", "$CMD: enable: no such flag or syntax error.\n");
}

std::string cmdDisable(std::vector<std::string>& arguments)
{
    return switchFlag(arguments, Switch::Off, "$CMD: disable %s\n", "$CMD: disable: no such flag or syntax error.\n");
}

std::string cmdToggle(std::vector<std::string>& arguments)
{
    return switchFlag(arguments, Switch::Flip, "$CMD: toggle %s\n", "$CMD: toggle: no such flag.\n");
}
