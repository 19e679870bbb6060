/*
 * Writes log lines to stderr and to an optional unbuffered debug log file under logLock, preceded
 * by a system report that includes a measured CPU speed. The measurement takes about half a
 * second, so startCpuSpeedMeasurement runs it on a detached thread. While report is Measuring or
 * Composed, lines queue in waitingLines, and deliverWaitingLocked later writes the report and then
 * those lines. If no measurement was started, the first logPrintf measures in place.
 * finishPendingLog, registered with atexit, waits and delivers; finishPendingLogFromSignal does
 * the same with raw writes and only a bounded wait for the lock.
 */
#include "functional/framework/Log.h"

#include "functional/framework/Version.h"
#include "platform/SystemInfo.h"
#include "platform/Time.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

// Constant-initialised: safe on first use from any thread.
std::mutex logLock;
// Shared by every logPrintf, so it is written only under logLock.
char lineBuffer[1024];
std::FILE* logFile = nullptr;
char reportBuffer[1024];
// An empty path means nothing is appended by logDataMissing.
char invalidDataLogPath[1024];
char invalidLineBuffer[256];
std::mutex speedLock;
std::shared_future<void> pendingMeasurement;
// Tests only: the measurement waits for this until finishPendingLog asks for it.
std::promise<void> measurementHold;
std::shared_future<void> measurementHeld;

// The report's one state. Atomic because two changes happen outside logLock:
// the measurement thread marks its report composed, and the signal path,
// which may lack the lock, takes the waiting lines.
enum class Report { None, Measuring, Composed, Written };
std::atomic<Report> report{Report::None};

// Lines are held back from the moment the measurement starts until its report is written.
bool linesWait(Report state) { return state == Report::Measuring || state == Report::Composed; }

// While the measurement runs, lines wait here instead of holding start-up;
// each remembers whether the debug log file of its time was open.
struct WaitingLine {
    std::string text;
    unsigned fileGeneration;  // 0: the debugger output alone
};
std::vector<WaitingLine> waitingLines;
// Raised by each openDebugLog, so a line queued while an earlier file was open is not written into
// a newer file.
unsigned fileGeneration = 0;

// Caller holds logLock.
void writeLocked(const char* text)
{
    std::fputs(text, stderr);
    if (logFile) {
        std::fputs(text, logFile);
        std::fflush(logFile);
    }
}

// Caller holds logLock.
void writeOrQueueLocked(const char* text)
{
    if (linesWait(report.load()))
        waitingLines.push_back({text, logFile ? fileGeneration : 0});
    else
        writeLocked(text);
}

void appendReport(size_t& used, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendReport(size_t& used, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // formatBounded returns at most the room it was given minus one, so used stays below the
    // buffer size and later appends are cut, not overrun.
    used += formatBounded(reportBuffer + used, sizeof reportBuffer - used, format, args);
    va_end(args);
}

// Caller holds logLock, or is the measurement thread while lines wait.
void composeReport(double speed)
{
    size_t used = 0;
    std::string os = platform::osDescription();
    if (os.empty()) {
        appendReport(used, "INFO: Operating System not recognized.\n");
    } else {
        appendReport(used, "INFO: %s\n", os.c_str());
        std::string processor = platform::processorName();
        if (processor.empty())
            appendReport(used, "INFO: Unsupported processor type.\n");
        else
            appendReport(used, "INFO: Processor: %u x %s\n", platform::processorCount(), processor.c_str());
        appendReport(used, "INFO: Page allocation granularity is %u, page size is %u.\n",
                     platform::allocationGranularity(), platform::pageSize());
    }
    if (speed < 0.0)
        speed = 0.0;
    // The fraction is truncated to two digits: 2394.567 prints as 2394.56; a negative speed prints
    // as 0.00.
    appendReport(used, "INFO: CPU speed is %d.%02u MHz\n", int(speed), unsigned((speed - int(speed)) * 100.0));
}

// Caller holds logLock.
void deliverWaitingLocked()
{
    // The signal path may take the lines first, and may not hold the lock.
    Report composed = Report::Composed;
    // Only the caller that moves Composed to Written delivers; a report still measuring, already
    // written, or taken by the signal path makes it return.
    if (!report.compare_exchange_strong(composed, Report::Written))
        return;
    writeLocked(reportBuffer);
    for (const WaitingLine& line : waitingLines) {
        std::fputs(line.text.c_str(), stderr);
        if (logFile && line.fileGeneration == fileGeneration) {
            std::fputs(line.text.c_str(), logFile);
            std::fflush(logFile);
        }
    }
    waitingLines.clear();
    waitingLines.shrink_to_fit();
}

// Caller holds logLock.
void ensureReportLocked()
{
    // Only None measures here, on the calling thread and under logLock; any other state means a
    // report exists or is on its way.
    if (report.load() != Report::None)
        return;
    composeReport(measureCpuSpeed());
    report.store(Report::Written);
    writeLocked(reportBuffer);
}

void writeRaw(int descriptor, const char* text, size_t length)
{
    while (length > 0) {
        ssize_t written = ::write(descriptor, text, length);
        // An interrupted write is retried; any other failure, or a write of nothing, drops the
        // rest.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

} // namespace

size_t formatBounded(char* buffer, size_t size, const char* format, va_list args)
{
    if (size == 0)
        return 0;
    int wanted = std::vsnprintf(buffer, size, format, args);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    if (size_t(wanted) < size)
        return size_t(wanted);
    // Cut: keep the line end the format asks for, so the next line starts clean.
    size_t formatLength = std::strlen(format);
    size_t ending = 0;
    while (ending < 2 && ending < formatLength &&
           (format[formatLength - 1 - ending] == '\n' || format[formatLength - 1 - ending] == '\r'))
        ++ending;
    // With size 8, format "%s\n" and a 20-character argument, the result is the first 6
    // characters, then "\n", then the NUL.
    size_t length = size - 1;
    if (ending < length)
        std::memcpy(buffer + length - ending, format + formatLength - ending, ending);
    buffer[length] = '\0';
    return length;
}

size_t formatBoundedf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    size_t length = formatBounded(buffer, size, format, args);
    va_end(args);
    return length;
}

void debugOutput(const char* text) { std::fputs(text, stderr); }

namespace {
thread_local int silenceDepth = 0;
} // namespace

LogSilence::LogSilence()
{
    ++silenceDepth;
}

LogSilence::~LogSilence()
{
    --silenceDepth;
}

void logPrintf(const char* format, ...)
{
    // Silence is per thread and nests; other threads still log.
    if (silenceDepth > 0)
        return;
    std::lock_guard<std::mutex> guard(logLock);
    // Makes sure the report precedes this line, measuring in place when no measurement was
    // started.
    ensureReportLocked();
    va_list args;
    va_start(args, format);
    formatBounded(lineBuffer, sizeof lineBuffer, format, args);
    va_end(args);
    writeOrQueueLocked(lineBuffer);
}

double measureCpuSpeed()
{
    // Start and end are aligned to tick changes by spinning, most of the 500 ms is slept, and
    // cycles times 0.001 over elapsed milliseconds give MHz: 1,200,000,000 cycles over 500 ms give
    // 2400.
    uint64_t c1 = 0, c2 = 0;
    // Without a cycle counter the speed is 0.
    if (!platform::readCycleCounter(c1))
        return 0.0;
    uint32_t t1 = platform::tickCount();
    while (platform::tickCount() == t1) {
    }
    t1 = platform::tickCount();
    platform::readCycleCounter(c1);
    std::this_thread::sleep_for(std::chrono::milliseconds(495));
    while (platform::tickCount() - t1 < 500) {
    }
    uint32_t t2 = platform::tickCount();
    while (platform::tickCount() == t2) {
    }
    t2 = platform::tickCount();
    platform::readCycleCounter(c2);
    if (t2 == t1)
        return 0.0;
    return double(c2 - c1) * 0.001 / double(t2 - t1);
}

void startCpuSpeedMeasurement()
{
    std::lock_guard<std::mutex> speedGuard(speedLock);
    // One measurement per run, checked under speedLock; an existing or pending report also stops
    // it.
    if (pendingMeasurement.valid())
        return;
    {
        std::lock_guard<std::mutex> guard(logLock);
        if (report.load() != Report::None)
            return;
        report.store(Report::Measuring);
    }
    // Detached, the thread may outlive main: it owns the promise it fulfils.
    auto promise = std::make_shared<std::promise<void>>();
    // Copied under speedLock, so a test hold set before this call delays the thread until
    // finishPendingLog releases it.
    std::shared_future<void> held = measurementHeld;
    try {
        std::thread([promise, held] {
            if (held.valid())
                held.wait();
            composeReport(measureCpuSpeed());
            // A signal path that gave up waiting has written the lines already.
            Report measuring = Report::Measuring;
            report.compare_exchange_strong(measuring, Report::Composed);
            promise->set_value();
            std::lock_guard<std::mutex> guard(logLock);
            // If finishPendingLog got the lock first it has delivered already, and this call finds
            // Written and returns.
            deliverWaitingLocked();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the report measures in place.
        std::lock_guard<std::mutex> guard(logLock);
        // Back to None, so the next logPrintf measures under logLock.
        report.store(Report::None);
        return;
    }
    pendingMeasurement = promise->get_future().share();
    // Registered once per process, so queued lines still go out at a normal exit.
    static bool exitHook = std::atexit(finishPendingLog) == 0;
    (void)exitHook;
}

void finishPendingLog()
{
    std::shared_future<void> pending;
    {
        std::lock_guard<std::mutex> guard(speedLock);
        pending = pendingMeasurement;
        // Releases a test hold so the wait below can finish; each hold is used once.
        if (measurementHeld.valid()) {
            measurementHold.set_value();
            measurementHeld = {};
        }
    }
    if (pending.valid())
        pending.wait();
    std::lock_guard<std::mutex> guard(logLock);
    // With nothing composed this finds no Composed state and writes nothing.
    deliverWaitingLocked();
}

void finishPendingLogFromSignal()
{
    // Only Measuring and Composed have lines waiting.
    if (!linesWait(report.load()))
        return;
    // The measurement thread goes on while this one is stopped here.
    timespec pause{0, 10 * 1000 * 1000};
    // Gives a running measurement up to 200 × 10 ms = 2 s to compose its report.
    for (int i = 0; i < 200 && report.load() == Report::Measuring; ++i)
        nanosleep(&pause, nullptr);
    // The lock may be held by the very thread that failed: wait a little, then go on without it.
    bool locked = false;
    // Up to 20 × 10 ms = 200 ms.
    for (int i = 0; i < 20 && !(locked = logLock.try_lock()); ++i)
        nanosleep(&pause, nullptr);
    Report state = report.load();
    // Whichever path swaps a waiting state for Written owns the lines; state keeps the value
    // found, so Measuring here means the lines go out without a report.
    while (linesWait(state) && !report.compare_exchange_weak(state, Report::Written)) {
    }
    if (linesWait(state)) {
        int fileDescriptor = logFile ? fileno(logFile) : -1;
        if (state == Report::Composed) {
            // Plain write calls, which are async-signal-safe, unlike stdio.
            writeRaw(2, reportBuffer, std::strlen(reportBuffer));
            if (fileDescriptor >= 0)
                writeRaw(fileDescriptor, reportBuffer, std::strlen(reportBuffer));
        }
        for (const WaitingLine& line : waitingLines) {
            writeRaw(2, line.text.data(), line.text.size());
            if (fileDescriptor >= 0 && line.fileGeneration == fileGeneration)
                writeRaw(fileDescriptor, line.text.data(), line.text.size());
        }
    }
    if (locked)
        logLock.unlock();
}

void restartLogForTesting()
{
    // Drains any measurement first, so no thread is left to write into the reset state.
    finishPendingLog();
    std::lock_guard<std::mutex> speedGuard(speedLock);
    std::lock_guard<std::mutex> guard(logLock);
    if (logFile)
        std::fclose(logFile);
    logFile = nullptr;
    pendingMeasurement = {};
    waitingLines.clear();
    report.store(Report::None);
}

void holdCpuSpeedMeasurementForTesting()
{
    std::lock_guard<std::mutex> guard(speedLock);
    if (measurementHeld.valid())
        return;
    // A fresh promise each time, since a fulfilled one cannot be fulfilled again.
    measurementHold = {};
    measurementHeld = measurementHold.get_future().share();
}

void logSystemInfo()
{
    finishPendingLog();
    std::lock_guard<std::mutex> guard(logLock);
    if (report.load() == Report::Written)
        writeLocked(reportBuffer);
    else
        ensureReportLocked();
}

void rotateLogFiles(const char* path)
{
    namespace fs = std::filesystem;
    if (!path || !*path)
        return;
    std::error_code error;
    auto numbered = [path](int n) { return fs::path(std::string(path) + "." + std::to_string(n)); };
    // Keeps up to eight old logs: .8 is removed, .7 to .1 each move up one, and the current file
    // becomes .1; errors land in error and are ignored.
    if (fs::exists(numbered(8), error))
        fs::remove(numbered(8), error);
    for (int n = 7; n >= 1; --n) {
        if (fs::exists(numbered(n), error))
            fs::rename(numbered(n), numbered(n + 1), error);
    }
    if (fs::exists(path, error))
        fs::rename(path, numbered(1), error);
}

void openDebugLog(const char* path)
{
    if (!path || !*path)
        return;
    rotateLogFiles(path);
    {
        std::lock_guard<std::mutex> guard(logLock);
        if (logFile)
            std::fclose(logFile);
        // Made unbuffered below, so each line reaches the system as soon as it is written.
        logFile = std::fopen(path, "wb");
        // Raised even when fopen fails, so lines queued for a closed file never go into a later
        // one.
        ++fileGeneration;
        if (logFile)
            std::setvbuf(logFile, nullptr, _IONBF, 0);
        // The report went out before the file existed; the file still starts with it.
        if (report.load() == Report::Written && logFile)
            std::fputs(reportBuffer, logFile);
        else
            ensureReportLocked();
    }
    platform::CalendarTime now = platform::utcTime();
    logPrintf("Debugging session from %04u-%02u-%02u %02u:%02u:%02u.\n", unsigned(now.year), unsigned(now.month),
              unsigned(now.day), unsigned(now.hour), unsigned(now.minute), unsigned(now.second));
}

void setInvalidDataLogPath(const char* path)
{
    std::lock_guard<std::mutex> guard(logLock);
    formatBoundedf(invalidDataLogPath, sizeof invalidDataLogPath, "%s", path ? path : "");
}

void logDataMissing(int code, const char* text)
{
    if (!text)
        text = "";
    logPrintf("DataMissing: %d %s\n", code, text);

    // Fetched before taking logLock; the logPrintf above takes that lock itself.
    std::string user = platform::userLoginName();
    std::lock_guard<std::mutex> guard(logLock);
    if (!invalidDataLogPath[0])
        return;
    std::FILE* file = std::fopen(invalidDataLogPath, "ab");
    if (!file)
        return;
    char date[128] = "";
    std::time_t now = std::time(nullptr);
    if (std::tm* local = std::localtime(&now))
        std::strftime(date, sizeof date, "%c", local);
    // The user name field held 15 characters and its NUL.
    char userName[16];
    formatBoundedf(userName, sizeof userName, "%s", user.c_str());
    char tail[192];
    // The line reads code|text|user|Vmajor.minor#build)|date and CRLF, with the user name
    // right-aligned in 16 columns.
    size_t tailLength = formatBoundedf(tail, sizeof tail, "|%16s|V%1d.%02d#%04d)|%s\r\n", userName,
                                       int(productVersion >> 16), int(productVersion & 0xFFFF), int(buildNumber), date);
    char head[16];
    size_t headLength = formatBoundedf(head, sizeof head, "%1d|", code);
    // A long text is cut so that version, date and line end always fit.
    size_t room = sizeof invalidLineBuffer - 1 - headLength - tailLength;
    size_t textLength = std::strlen(text);
    // Space for head, tail and the NUL is kept first; %.*s then cuts the text to what is left,
    // right-aligned in at least 16 columns.
    int shown = int(textLength < room ? textLength : room);
    size_t length = formatBoundedf(invalidLineBuffer, sizeof invalidLineBuffer, "%s%16.*s%s", head, shown, text, tail);
    std::fwrite(invalidLineBuffer, 1, length, file);
    std::fclose(file);
}

void logDataMissingNumber(int code, int number)
{
    char text[16];
    // Any int fits: at most 11 characters plus the NUL.
    std::snprintf(text, sizeof text, "%d", number);
    logDataMissing(code, text);
}
