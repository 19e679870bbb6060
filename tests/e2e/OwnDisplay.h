// A display of the test's own (Xvfb, 1024 x 768 unless asked otherwise) for runs that drive the
// editor's window with xdotool and photograph it with import.
#pragma once

#include "EditorProcess.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>

inline bool haveTool(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool haveWindowTools() { return haveTool("Xvfb") && haveTool("xdotool") && haveTool("import"); }

// Starts the server with its number written to run.path("display") and its pid
// to run.path("xvfb.pid"); answers ":N", or empty when it did not come up.
// `screen` is Xvfb's "WIDTHxHEIGHTxDEPTH".
inline std::string startOwnDisplay(const EditorRun& run, const std::string& screen = "1024x768x24")
{
    const std::string start = "Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp 3>'" + run.path("display") +
                              "' >/dev/null 2>&1 & echo $! >'" + run.path("xvfb.pid") + "'";
    if (std::system(start.c_str()) != 0)
        return {};
    for (int i = 0; i < 100 && EditorRun::read(run.path("display")).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string number = EditorRun::read(run.path("display"));
    if (number.empty())
        return {};
    return ":" + number.substr(0, number.find('\n'));
}

// Runs a shell command with DISPLAY set; its exit status, or -1.
inline int runOnDisplay(const std::string& display, const std::string& command)
{
    const int status = std::system(("export DISPLAY=" + display + "; " + command).c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
