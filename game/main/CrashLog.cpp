/*
 * Builds the crash report in fixed static buffers and delivers it. writeCrashLog formats the
 * version, the trace entries, the exception name and, for processor faults, eight registers into
 * crashText, writes them raw to crashLogPath, then shows a message box that names the path.
 * installFatalHandlers sends std::terminate to handleTerminate and processor faults to
 * crashFromSignal, which writes the same log but reports on standard error instead of in a box.
 * All text goes through Writer, which truncates instead of growing. handleTerminate and
 * reportConfigurationError finish the pending log, show an error box and exit with code 1.
 */
#include "game/main/CrashLog.h"

#include "functional/framework/Log.h"
#include "functional/framework/Version.h"
#include "game/core/FatalMessages.h"
#include "platform/CrashSignals.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// Everything here may run inside a signal handler or after the heap failed:
// fixed buffers, hand-made formatting, raw writes.
char crashLogPath[1024] = "c:\\crash.log";
// Shared by writeAndReport and crashFromSignal; a report longer than 8191 characters is cut off.
char crashText[8192];
char messageText[1400];

// Appends into a caller's fixed buffer and keeps it NUL-terminated; used counts the characters
// written, without the terminator.
struct Writer {
    char* buffer;
    size_t size;
    size_t used = 0;

    void text(const char* s)
    {
        // The + 1 keeps one byte for the terminator, so a buffer of size 4 holds 3 characters; the
        // rest of the text is dropped silently.
        while (*s && used + 1 < size)
            buffer[used++] = *s++;
        buffer[used] = '\0';
    }
    // Decimal digits, padded on the left with zeros: value 5 with minimumDigits 2 collects '5',
    // then '0', and the reversal gives "05".
    void unsignedNumber(uint32_t value, int minimumDigits)
    {
        char digits[12];
        int count = 0;
        // do-while, so value 0 still produces the single digit "0".
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value);
        while (count < minimumDigits)
            digits[count++] = '0';
        char reversed[12];
        for (int i = 0; i < count; ++i)
            reversed[i] = digits[count - 1 - i];
        reversed[count] = '\0';
        text(reversed);
    }
};

// Returns the text length for the raw write. The high 16 bits of productVersion print as they are
// and the low 16 bits print with at least two digits, so 0x00010005 gives "1.05". The exception
// name already ends in CR LF.
size_t buildCrashText(uint32_t code, const uint32_t* registers)
{
    Writer out{crashText, sizeof crashText};
    out.text("Version: ");
    out.unsignedNumber(productVersion >> 16, 1);
    out.text(".");
    out.unsignedNumber(productVersion & 0xFFFF, 2);
    out.text(" ");
    out.text(privateBuild);
    out.text("\r\n");
    for (unsigned i = 0; i < traceEntryCount(); ++i) {
        out.text(traceEntryAt(i));
        out.text("\r\n");
    }
    out.text("\r\n");
    out.text(getExceptionName(code));
    // A thrown integer passes null and gets no register block.
    if (registers) {
        static const char* const names[8] = {"eax:", "ebx:", "ecx:", "edx:", "esi:", "edi:", "ebp:", "esp:"};
        for (int i = 0; i < 8; ++i) {
            char hex[9];
            formatHex32(hex, registers[i]);
            out.text(names[i]);
            out.text(hex);
            out.text("\r\n");
        }
    }
    return out.used;
}

// The message is fatal message 0, then the path, then fatal message 1, in messageText.
const char* buildReportMessage()
{
    Writer out{messageText, sizeof messageText};
    out.text(getFatalMessage(0));
    out.text(crashLogPath);
    out.text(getFatalMessage(1));
    return messageText;
}

void writeAndReport(uint32_t code, const uint32_t* registers)
{
    size_t length = buildCrashText(code, registers);
    // A log that cannot be written is not reported: the box still names the path.
    platform::writeWholeFileRaw(crashLogPath, crashText, length);
    platform::showMessageBox(nullptr, buildReportMessage(), getFatalMessage(2));
}

// The handler given to installCrashSignals; registers always holds eight values, in the order of
// names.
void crashFromSignal(uint32_t code, const uint32_t registers[8])
{
    // Lines still waiting for the processor-speed report would die with the process.
    finishPendingLogFromSignal();
    size_t length = buildCrashText(code, registers);
    platform::writeWholeFileRaw(crashLogPath, crashText, length);
    // No message box from a signal handler: the report goes to standard error.
    Writer out{messageText, sizeof messageText};
    out.text("[");
    out.text(getFatalMessage(2));
    out.text("] ");
    out.text(getFatalMessage(0));
    out.text(crashLogPath);
    out.text(getFatalMessage(1));
    out.text("\n");
    platform::writeStandardErrorRaw(messageText, out.used);
}

} // namespace

// The path is cut at 1023 characters, and null becomes the empty path.
void setCrashLogPath(const char* path)
{
    Writer out{crashLogPath, sizeof crashLogPath};
    out.text(path ? path : "");
}

const char* getCrashLogPath() { return crashLogPath; }

void installFatalHandlers()
{
    std::set_terminate(handleTerminate);
    platform::installCrashSignals(crashFromSignal);
}

// A code that matches no case is named "Unknown Exception".
void writeCrashLog(int code) { writeAndReport(uint32_t(code), nullptr); }

void writeCrashLog(const SystemError& error) { writeAndReport(error.code, error.registers); }

const char* getExceptionName(uint32_t code)
{
    switch (code) {
    case 0x80000003:
        return "Breakpoint\r\n";
    case 0x80000004:
        return "Single Step\r\n";
    case 0xC0000005:
        return "Access Violation\r\n";
    case 0xC0000006:
        return "In Page Error\r\n";
    case 0xC000001D:
        return "Invalid Instruction\r\n";
    case 0xC0000025:
        return "Noncontinuable Exception\r\n";
    case 0xC000008C:
        return "Array Bounds Exceeded\r\n";
    case 0xC0000094:
        return "Integer Division by Zero\r\n";
    case 0xC0000096:
        return "Privileged Instruction\r\n";
    case 0xC00000FD:
        return "Stack Overflow\r\n";
    default:
        return "Unknown Exception\r\n";
    }
}

// Fills from index 7 backwards, one nibble per step: 0x1A gives "0000001a".
void formatHex32(char out[9], uint32_t value)
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 7; i >= 0; --i) {
        out[i] = digits[value & 15];
        value >>= 4;
    }
    out[8] = '\0';
}

void handleUnexpected()
{
    platform::showMessageBox(nullptr, getFatalMessage(2), getFatalMessage(2), platform::MessageBoxIcon::Error);
    throw std::bad_exception();
}

void handleTerminate()
{
    finishPendingLogFromSignal();
    platform::showMessageBox(nullptr, getFatalMessage(3), getFatalMessage(2), platform::MessageBoxIcon::Error);
    // std::_Exit skips atexit handlers and static destructors.
    std::_Exit(1);
}

void reportConfigurationError(const char* what)
{
    static char text[1024];
    // Fatal message 8 is the format, with what in its single argument; the result is cut at 1023
    // characters.
    std::snprintf(text, sizeof text, getFatalMessage(8), what ? what : "");
    finishPendingLogFromSignal();
    platform::showMessageBox(nullptr, text, getFatalMessage(2), platform::MessageBoxIcon::Error);
    std::_Exit(1);
}
