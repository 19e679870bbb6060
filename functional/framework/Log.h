// The program's one diagnostic output: formatted lines to the debugger output
// (standard error here) and, once opened, the debug log file.
#pragma once

void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void openDebugLog(const char* path);
void rotateLogFiles(const char* path);
void logDataMissing(int code, const char* text);
void logDataMissingNumber(int code, int number);
