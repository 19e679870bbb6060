// The program's one diagnostic output: formatted lines to the debugger output
// (standard error here) and, once opened, the debug log file.
#pragma once

#include <cstdarg>
#include <cstddef>

void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// While one lives, logPrintf on its thread writes nothing: for work that runs
// a writer's code without writing anything, whose lines would be untrue.
struct LogSilence {
    LogSilence();
    ~LogSilence();
    LogSilence(const LogSilence&) = delete;
    LogSilence& operator=(const LogSilence&) = delete;
};
void openDebugLog(const char* path);
void rotateLogFiles(const char* path);
void logDataMissing(int code, const char* text);
void logDataMissingNumber(int code, int number);

// Where logDataMissing appends its lines; null or empty means no such log.
void setInvalidDataLogPath(const char* path);

void logSystemInfo();
double measureCpuSpeed();
// Runs measureCpuSpeed on a thread of its own from now on, so that start-up
// goes on through its half second. Until its result is in, lines wait in
// memory; then the system report and the waiting lines go out in order.
// A report written without it measures in place.
void startCpuSpeedMeasurement();
// For the paths that end the program: waits for the measurement and writes
// the report and the waiting lines. Normal exit calls it by itself.
void finishPendingLog();
// The same from a signal handler or a thread that may hold the log: raw
// writes, and bounded waits for the measurement and the log.
void finishPendingLogFromSignal();
// Tests: waits for a measurement still running, then closes the debug log
// file and forgets the report, as in a process that has logged nothing yet.
void restartLogForTesting();
// Tests: the next measurement does not start until finishPendingLog asks for
// it, so that lines surely wait whatever the machine's speed.
void holdCpuSpeedMeasurementForTesting();

// Formats into a fixed buffer; a text that does not fit is cut, but a line
// end that the format asks for is kept. Returns the length written.
size_t formatBounded(char* buffer, size_t size, const char* format, va_list args);
size_t formatBoundedf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The debugger output alone, without the debug log file.
void debugOutput(const char* text);
