// Where the platform layer sends its own diagnostic lines. The platform cannot
// call the program's log, so the program installs a sink at start; without one
// the lines go to standard error.
#pragma once

namespace platform {

// The sink receives one complete line, ending in "\n".
using LogSink = void (*)(const char* line);

// Installs the sink (null restores standard error); returns the previous one.
LogSink setLogSink(LogSink sink);
bool hasLogSink();

// Formats one line and hands it to the sink (at most 1,023 characters).
void platformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace platform
