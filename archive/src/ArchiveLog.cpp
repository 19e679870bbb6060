/*
 * Formats archive diagnostics as one line on standard error, with the path passed through
 * printableForLog.
 */
#include "ArchiveLog.h"

#include <cstdio>

void logArchiveError(const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "zk3archive: '%s': %s\n", printableForLog(path).c_str(), reason.c_str());
}

std::string printableForLog(const std::string& text)
{
    constexpr std::size_t kMaxShown = 200;
    std::string shown;
    // Bytes below 0x20 and DEL become '?'; bytes of 0x80 and up pass unchanged.
    for (unsigned char c : text.substr(0, kMaxShown))
        shown.push_back(c < 0x20 || c == 0x7f ? '?' : char(c));
    if (text.size() > kMaxShown)
        shown += "...";
    return shown;
}
