/*
 * Routes the platform's diagnostic lines to a sink held in an atomic pointer, or to standard error
 * when no sink is set.
 */
#include "platform/PlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {
std::atomic<LogSink> theSink{nullptr};
}

LogSink setLogSink(LogSink sink) {
    return theSink.exchange(sink);
}

bool hasLogSink() {
    return theSink.load() != nullptr;
}

void platformLog(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 1,023 characters.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (LogSink sink = theSink.load())
        sink(line);
    else
        std::fputs(line, stderr);
}

} // namespace platform
