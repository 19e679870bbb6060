// The library's one diagnostic channel: a line on standard error, since it
// depends on none of the program's own logging.
#pragma once

#include <string>

void logArchiveError(const std::string& path, const std::string& reason);

// Control bytes and overlong text from a damaged file are not echoed as they stand.
std::string printableForLog(const std::string& text);
