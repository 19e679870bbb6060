#include "functional/framework/Trace.h"

#include <cstring>

namespace {
char tracePool[4352];
const char* traceEntries[256];
unsigned poolUsed = 0;
unsigned entryCount = 0;
}

void addTraceEntry(const char* name)
{
    if (!name)
        return;
    size_t length = std::strlen(name) + 1;
    if (entryCount >= 256 || length > sizeof tracePool - poolUsed)
        return;
    std::memcpy(tracePool + poolUsed, name, length);
    traceEntries[entryCount++] = tracePool + poolUsed;
    poolUsed += unsigned(length);
}
