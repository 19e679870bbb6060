/*
 * Reports facts about the running system from POSIX calls, the environment, /proc/cpuinfo and the
 * processor's time stamp counter. Each function stands alone and keeps no state. Instead of
 * failing, each falls back to a fixed value, an empty string or false.
 */
#include "platform/SystemInfo.h"

#include "platform/AsciiCase.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {

std::string userLoginName() {
    // sysconf returns -1 when it sets no limit, and the buffer then gets 16384 bytes. A failed
    // lookup, including one whose buffer is too small, falls back to LOGNAME and then USER. The
    // result is empty when both are unset or empty.
    long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(bufSize > 0 ? static_cast<size_t>(bufSize) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    for (const char* var : {"LOGNAME", "USER"})
        if (const char* v = std::getenv(var); v && *v)
            return v;
    return {};
}

uint16_t languageIdFromLocale(const char* lang) {
    // Primary language numbers of the ids the data and the edit control know.
    static const struct { const char* code; uint16_t primary; } table[] = {
        {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
        {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
        {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
        {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
        {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D}, {"tr", 0x1F},
    };
    const uint16_t english = 0x0409;
    if (!lang)
        return english;
    // Only the first two characters form the code, lowercased. A non-letter among them, including
    // the string's end, returns English before lang[2] is read.
    char code[3] = {0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        if (!std::isalpha(static_cast<unsigned char>(lang[i])))
            return english;
        code[i] = asciiLower(lang[i]);
    }
    // "de" and "de_DE.UTF-8" name a language; "deu" or "default" do not.
    char after = lang[2];
    if (after != '\0' && after != '_' && after != '.' && after != '@')
        return english;
    for (const auto& entry : table)
        if (std::strcmp(entry.code, code) == 0)
            return static_cast<uint16_t>((1u << 10) | entry.primary);
    return english;
}

uint16_t defaultLanguageId() {
    return languageIdFromLocale(std::getenv("LANG"));
}

unsigned processorCount() {
    // Uses the online processor count first, then the standard library's estimate, and 1 when both
    // report nothing.
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n > 0)
        return static_cast<unsigned>(n);
    unsigned hw = std::thread::hardware_concurrency();
    return hw ? hw : 1;
}

uint32_t pageSize() {
    long n = sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<uint32_t>(n) : 4096;
}

uint32_t allocationGranularity() {
    // Here this is always the page size.
    return pageSize();
}

std::string osDescription() {
    utsname u{};
    if (uname(&u) != 0)
        return "Unknown system";
    // Joins the kernel name, release and machine with single spaces.
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string processorName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // Returns the text after the colon of the first "model name" line, with leading spaces and
        // tabs removed. The result is empty when no such line exists or the file cannot be opened.
        if (line.rfind("model name", 0) == 0) {
            auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            auto start = line.find_first_not_of(" \t", colon + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return {};
}

bool readCycleCounter(uint64_t& out) {
#if defined(__x86_64__) || defined(__i386__)
    // On x86 the time stamp counter is read directly. Other architectures get 0 and false.
    out = __rdtsc();
    return true;
#else
    out = 0;
    return false;
#endif
}

} // namespace platform
