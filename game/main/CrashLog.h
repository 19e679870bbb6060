// The last line of defence: the crash log written when an exception or a
// processor fault reaches the top, the terminate handler and the fatal stop
// after a broken configuration.
#pragma once

#include "functional/framework/Trace.h"

#include <cstdint>

// Where the crash log goes ("path.crashlog"); the text is copied.
void setCrashLogPath(const char* path);
const char* getCrashLogPath();

// Installs the terminate handler and the processor-fault handlers, which
// write the crash log and end the process with a non-zero code.
void installFatalHandlers();

// A thrown integer (0 for any other exception) or a processor fault.
void writeCrashLog(int code);
void writeCrashLog(const SystemError& error);

// The name of an exception code, ending in CR LF.
const char* getExceptionName(uint32_t code);
// Eight lowercase hexadecimal digits and a NUL.
void formatHex32(char out[9], uint32_t value);

// Nothing installs it: C++17 has no unexpected handler to set.
[[noreturn]] void handleUnexpected();
[[noreturn]] void handleTerminate();
[[noreturn]] void reportConfigurationError(const char* what);
