// The program entry of the editor: single instance, configuration and
// mounted archives, window, commands, display device, start lines, main
// loop, and the one fixed order of shut-down.
#pragma once

#include <string>

class FwWindow;

// The command line without the program name; a map file to load when not empty.
extern std::string commandLineText;

// Returns the exit code; a second instance returns 0 at once. The
// configuration error and missing game data end the process from inside.
int WinMain(void* instance, const char* commandLine);

// Releases the process-wide objects in order and writes the leak report.
void shutdownApplication(FwWindow* window);

// Opens the debug log named by the registry value "logfile", when present.
void openConfiguredDebugLog();

// The lines that bring the editor up, run in order.
extern const char* const startLines[4];
