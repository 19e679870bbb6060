// The program's version numbers, zero or empty until getZK3Version has read
// them; the crash log, the invalid-data log and the build label show them.
#pragma once

#include <cstdint>

extern uint32_t productVersion;     // major in the high 16 bits, minor in the low 16
extern uint32_t productVersionLow;  // the product version's second double word
extern uint32_t buildNumber;
extern char privateBuild[32];       // NUL-terminated, at most 31 characters

bool getZK3Version();
