// The crash log and fatal handler cases end or mark their process: each runs
// in a child, headless, so that message boxes go to standard error.
#pragma once

#include "functional/framework/Version.h"
#include "game/main/CrashLog.h"

#include <cstdlib>
#include <string>

inline void prepareCrashChild(const std::string& crashLog)
{
    ::setenv("ZK3_HEADLESS", "1", 1);
    getZK3Version();
    setCrashLogPath(crashLog.c_str());
}
