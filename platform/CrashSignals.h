// Catches processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) on an alternate
// stack, so that a stack overflow is caught too, and hands them to the
// program's crash writer as an exception code and eight registers; then the
// process ends. Also the async-signal-safe output the crash writer needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Exception codes handed to the crash writer.
constexpr uint32_t crashAccessViolation = 0xC0000005;   // SIGSEGV
constexpr uint32_t crashInPageError = 0xC0000006;       // SIGBUS
constexpr uint32_t crashInvalidInstruction = 0xC000001D;  // SIGILL
constexpr uint32_t crashDivideByZero = 0xC0000094;      // SIGFPE, integer division
constexpr uint32_t crashPrivilegedInstruction = 0xC0000096;  // SIGILL, privileged opcode or register
constexpr uint32_t crashStackOverflow = 0xC00000FD;     // SIGSEGV on the stack's guard area
constexpr uint32_t crashFloatingPoint = 0xC0000090;     // SIGFPE, anything else

// Registers in the order eax, ebx, ecx, edx, esi, edi, ebp, esp; on x86-64
// the low 32 bits of rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp.
using CrashWriter = void (*)(uint32_t code, const uint32_t registers[8]);

// Installs the handlers for the calling process; the writer runs inside the
// signal handler and must only use async-signal-safe calls and static buffers.
void installCrashSignals(CrashWriter writer);

// Exit code of a process that crashed.
constexpr int crashExitCode = 3;

// The code for a signal: `signal` and `signalCode` as the kernel reports
// them, `nearStackPointer` when the fault address lies next to the stack pointer.
uint32_t crashCodeFor(int signal, int signalCode, bool nearStackPointer);

// Async-signal-safe: replaces the file with the bytes (false when it cannot
// be written), and writes to standard error.
bool writeWholeFileRaw(const char* path, const char* data, size_t size);
void writeStandardErrorRaw(const char* data, size_t size);

} // namespace platform
