/*
 * Keeps the exception trace in static storage: each name is copied into one pool and its start is
 * recorded in an entry table, which is read back in the order the names were added.
 */
#include "functional/framework/Trace.h"

#include <cstring>

namespace {
// Static storage: the trace must work when the heap is exhausted or damaged.
char tracePool[tracePoolSize];
const char* traceEntries[traceEntryLimit];
unsigned poolUsed = 0;
unsigned entryCount = 0;
}

void addTraceEntry(const char* name)
{
    if (!name)
        return;
    size_t length = std::strlen(name) + 1;
    // A name that would overflow either the table or the pool is dropped whole, so the entries
    // already stored stay intact.
    if (entryCount >= traceEntryLimit || length > sizeof tracePool - poolUsed)
        return;
    std::memcpy(tracePool + poolUsed, name, length);
    traceEntries[entryCount++] = tracePool + poolUsed;
    poolUsed += unsigned(length);
}

unsigned traceEntryCount() { return entryCount; }

// An index past the last entry gives an empty text instead of failing.
const char* traceEntryAt(unsigned index) { return index < entryCount ? traceEntries[index] : ""; }
