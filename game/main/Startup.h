// The program entry of the editor: single instance, configuration and
// mounted archives, window, commands, display device, start lines, main
// loop, and the one fixed order of shut-down.
#pragma once

#include <functional>
#include <string>

class FwWindow;

// The command line without the program name; a map file to load when not empty.
extern std::string commandLineText;

namespace platform {
class Window;
}

// Nobody could see or end an editor without a window, so it runs without one
// only when asked to; otherwise it says why there is none. True when it says so.
bool refuseRunWithoutWindow(const platform::Window* window);

// Returns the exit code; a second instance returns 0 at once. The
// configuration error and missing game data end the process from inside.
int WinMain(void* instance, const char* commandLine);

// The exit code of a start that ends without its window: no game data, no
// window or display device, no instance lock.
constexpr int startFailureExitCode = 1;

// The exit code after a failure that the top level caught (a crash log or the
// out-of-memory message); a crash inside a signal handler exits with its own code.
constexpr int failureExitCode = 2;

// Runs body under the top-level handlers: an exception that leaves it records
// "cleaning up...", shuts the application down, shows the out-of-memory box or
// writes the crash log, and gives failureExitCode.
int runGuarded(const std::function<int()>& body);

// Releases the process-wide objects in order and writes the leak report.
void shutdownApplication(FwWindow* window);

// Opens the debug log named by the registry value "logfile", when present.
void openConfiguredDebugLog();

// The lines that bring the editor up, run in order.
extern const char* const startLines[4];
