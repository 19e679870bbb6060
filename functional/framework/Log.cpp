#include "functional/framework/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex logLock;
char lineBuffer[1024];
}

void logPrintf(const char* format, ...)
{
    std::lock_guard<std::mutex> guard(logLock);
    va_list args;
    va_start(args, format);
    std::vsnprintf(lineBuffer, sizeof lineBuffer, format, args);
    va_end(args);
    std::fputs(lineBuffer, stderr);
}

void openDebugLog(const char*) {}
void rotateLogFiles(const char*) {}
void logDataMissing(int code, const char* text) { logPrintf("DataMissing: %d %s\n", code, text); }
void logDataMissingNumber(int code, int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    logDataMissing(code, text);
}
