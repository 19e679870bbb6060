// The console's ten named display and behaviour switches, read by the map
// drawing and the road rules and switched by the console by name.
#pragma once

#include <string>
#include <vector>

struct ConsoleFlag {
    const char* name;
    bool* flag;
};

// The readers reach the switches directly; the console through the table.
extern bool flagMapLayer;
extern bool flagObjectLayer;
extern bool flagCloudLayer;
extern bool flagFeatureLayer;
extern bool flagOccupation;
extern bool flagStayAtHome;
extern bool flagByeZotBye;
extern bool flagAutoValidate;
extern bool flagShowActive;
extern bool flagShowFPS;

// Ten rows, closed by a row of nulls.
extern const ConsoleFlag consoleFlags[11];

// The row whose name equals the one argument exactly; null otherwise.
const ConsoleFlag* findFlag(const std::vector<std::string>& arguments);
// "Valid flags are: " and every name followed by a blank.
std::string flagHelpText();
