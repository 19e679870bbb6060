// The exception trace every failing function adds its qualified name to, and
// the exceptions the program throws of its own.
#pragma once

void addTraceEntry(const char* name);

// Thrown by value where an allocation of the tracked heap comes back empty.
struct NoMoreMemoryException {};
