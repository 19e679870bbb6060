/*
 * Defines the console switches and the name table through which the console reads and writes them.
 * findFlag looks a switch up by name, and flagHelpText lists the names.
 */
#include "game/core/ConsoleFlags.h"

// These are start values only; the default flag line evaluated at registration changes several of
// them.
bool flagMapLayer = true;
bool flagObjectLayer = true;
bool flagCloudLayer = true;
bool flagFeatureLayer = true;
bool flagOccupation = true;
bool flagStayAtHome = true;
bool flagByeZotBye = true;
bool flagAutoValidate = true;
bool flagShowActive = true;
bool flagShowFPS = false;

const ConsoleFlag consoleFlags[11] = {
    {"MapLayer", &flagMapLayer},       {"ObjectLayer", &flagObjectLayer}, {"CloudLayer", &flagCloudLayer},
    {"FeatureLayer", &flagFeatureLayer}, {"Occupation", &flagOccupation}, {"StayAtHome", &flagStayAtHome},
    {"ByeZotBye", &flagByeZotBye},     {"AutoValidate", &flagAutoValidate}, {"ShowActive", &flagShowActive},
    {"ShowFPS", &flagShowFPS},         {nullptr, nullptr},
};

const ConsoleFlag* findFlag(const std::vector<std::string>& arguments)
{
    // Needs exactly one argument, compared case for case, so "mapLayer" finds nothing.
    if (arguments.size() != 1)
        return nullptr;
    for (const ConsoleFlag* row = consoleFlags; row->name; ++row) {
        if (arguments[0] == row->name)
            return row;
    }
    return nullptr;
}

std::string flagHelpText()
{
    std::string text = "Valid flags are: ";
    // Stops at the closing row, whose flag pointer is null like its name.
    for (const ConsoleFlag* row = consoleFlags; row->flag; ++row) {
        text += row->name;
        text += ' ';
    }
    return text;
}
