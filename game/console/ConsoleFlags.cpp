/*
 * Keeps the console's ten on/off switches as globals with a name table over them, and runs the
 * enable, disable and toggle commands on that table. findFlag maps a single argument to a table
 * row by exact name, and flagHelpText lists every name. switchFlag, shared by all three commands,
 * either logs and sets the switch or shows the help box and logs the failure. Each command returns
 * the empty text.
 */
#include "game/console/ConsoleFlags.h"

#include "functional/framework/Log.h"
#include "game/state/IGMessageBoxView.h"
#include "game/ui/IGViewEnvironment.h"

bool flagMapLayer = true;
bool flagObjectLayer = true;
bool flagCloudLayer = true;
bool flagFeatureLayer = true;
bool flagOccupation = true;
bool flagStayAtHome = true;
bool flagByeZotBye = true;
bool flagAutoValidate = true;
bool flagShowActive = true;
// Only the frame-rate display starts switched off.
bool flagShowFPS = false;

// Ten rows and a null row; both loops over the table stop at that null row, not at a count.
const ConsoleFlag consoleFlags[11] = {
    {"MapLayer", &flagMapLayer},       {"ObjectLayer", &flagObjectLayer}, {"CloudLayer", &flagCloudLayer},
    {"FeatureLayer", &flagFeatureLayer}, {"Occupation", &flagOccupation}, {"StayAtHome", &flagStayAtHome},
    {"ByeZotBye", &flagByeZotBye},     {"AutoValidate", &flagAutoValidate}, {"ShowActive", &flagShowActive},
    {"ShowFPS", &flagShowFPS},         {nullptr, nullptr},
};

const ConsoleFlag* findFlag(const std::vector<std::string>& arguments)
{
    // More or fewer than one argument matches nothing.
    if (arguments.size() != 1)
        return nullptr;
    for (const ConsoleFlag* row = consoleFlags; row->name; ++row) {
        // Names match exactly, case included.
        if (arguments[0] == row->name)
            return row;
    }
    return nullptr;
}

std::string flagHelpText()
{
    std::string text = "Valid flags are: ";
    // Each name is followed by a space, so the text ends in one: "Valid flags are: MapLayer ...
    // ShowFPS ".
    for (const ConsoleFlag* row = consoleFlags; row->flag; ++row) {
        text += row->name;
        text += ' ';
    }
    return text;
}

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
