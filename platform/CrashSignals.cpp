/*
 * Installs one handler for four fault signals, running on a static alternate stack. The handler
 * derives an exception code from the signal, its sub-code and whether the fault address lies
 * within 64 KiB of the stack pointer. It passes that code and eight 32-bit register values to the
 * stored writer, then ends the process with crashExitCode. The raw write helpers call only open,
 * write and close, so a writer can use them inside the handler.
 */
#include "platform/CrashSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

namespace {

CrashWriter crashWriter = nullptr;
// The handler runs here, so that a stack overflow still has room.
alignas(16) char alternateStack[256 * 1024];
// Distance on either side of the stack pointer within which a segmentation fault counts as a stack
// overflow.
constexpr uintptr_t stackGuardReach = 64 * 1024;

void crashHandler(int signal, siginfo_t* info, void* context)
{
    // Off x86-64, the registers stay zero and stackPointer stays 0, so no fault is ever classed as
    // a stack overflow there.
    uint32_t registers[8] = {};
    uintptr_t stackPointer = 0;
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* g = uc->uc_mcontext.gregs;
    const int order[8] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI, REG_RBP, REG_RSP};
    for (int i = 0; i < 8; ++i)
        registers[i] = uint32_t(uint64_t(g[order[i]]));
    stackPointer = uintptr_t(g[REG_RSP]);
#else
    (void)context;
#endif
    uintptr_t address = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    // Example: stack pointer 0x7000F000 and fault address 0x7000E000 are 4 KiB apart, inside the
    // 64 KiB reach.
    bool nearStack = stackPointer != 0 && address != 0 && address + stackGuardReach >= stackPointer &&
                     address <= stackPointer + stackGuardReach;
    uint32_t code = crashCodeFor(signal, info ? info->si_code : 0, nearStack);
    if (crashWriter)
        crashWriter(code, registers);
    // _exit skips atexit handlers and stream flushing, which are not async-signal-safe.
    _exit(crashExitCode);
}

} // namespace

uint32_t crashCodeFor(int signal, int signalCode, bool nearStackPointer)
{
    switch (signal) {
    case SIGSEGV:
        return nearStackPointer ? crashStackOverflow : crashAccessViolation;
    case SIGBUS:
        return crashInPageError;
    case SIGFPE:
        return signalCode == FPE_INTDIV ? crashDivideByZero : crashFloatingPoint;
    case SIGILL:
        return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? crashPrivilegedInstruction
                                                                      : crashInvalidInstruction;
    default:
        // Signals not handled here give code 0.
        return 0;
    }
}

void installCrashSignals(CrashWriter writer)
{
    crashWriter = writer;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    // The alternate stack applies to the thread that calls this.
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = crashHandler;
    // SA_RESETHAND restores the default action on entry, so a second fault inside the handler ends
    // the process instead of re-entering it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(signal, &action, nullptr);
}

bool writeWholeFileRaw(const char* path, const char* data, size_t size)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    // A partial write continues where it stopped and an interrupted write is retried; any other
    // error fails, and the descriptor is still closed.
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        data += written;
        size -= size_t(written);
    }
    close(fd);
    return ok;
}

void writeStandardErrorRaw(const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(STDERR_FILENO, data, size);
        // A zero-byte or failed write ends the output silently; nothing is reported back.
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= size_t(written);
    }
}

} // namespace platform
