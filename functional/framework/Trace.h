// The exception trace every failing function adds its qualified name to, and
// the exceptions the program throws of its own.
#pragma once

#include <cstdint>
#include <cxxabi.h>
#include <exception>

// Appends a copy of the name; never throws. Once the trace is full further
// names are dropped, so the oldest (innermost) entries survive.
void addTraceEntry(const char* name);

// The trace as it stands, oldest entry first.
unsigned traceEntryCount();
const char* traceEntryAt(unsigned index);

constexpr unsigned traceEntryLimit = 256;
constexpr unsigned tracePoolSize = 4352;

namespace trace_detail {

// The per-thread block of the C++ ABI whose second field is the count that
// std::uncaught_exceptions() returns. Every operation opens a scope, so the
// library call and its thread-local look-up on each side of it cost a twentieth
// of a save; a cached pointer makes the count two loads.
struct ExceptionGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

inline thread_local ExceptionGlobals* exceptionGlobals = nullptr;

inline int uncaughtExceptions() noexcept
{
    ExceptionGlobals* globals = exceptionGlobals;
    if (!globals)
        globals = exceptionGlobals = reinterpret_cast<ExceptionGlobals*>(abi::__cxa_get_globals());
    return int(globals->uncaughtExceptions);
}

} // namespace trace_detail

// Put at the top of a function: an exception leaving the scope records name
// in the trace and goes on, so the trace lists the failing calls innermost
// first. The program's convention for every operation that can fail.
class TraceScope {
public:
    explicit TraceScope(const char* name) noexcept
        : name_(name)
        , pending_(trace_detail::uncaughtExceptions())
    {
    }
    ~TraceScope()
    {
        if (trace_detail::uncaughtExceptions() > pending_)
            addTraceEntry(name_);
    }
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

private:
    const char* name_;
    int pending_;
};

// Thrown by value where an allocation of the tracked heap comes back empty.
struct NoMoreMemoryException {};

// A processor fault: the exception code (0xC0000005 for an access violation,
// ...) and the eight general registers as the crash log lists them, in the
// order eax, ebx, ecx, edx, esi, edi, ebp, esp.
struct SystemError {
    uint32_t code = 0;
    uint32_t registers[8] = {};
};
